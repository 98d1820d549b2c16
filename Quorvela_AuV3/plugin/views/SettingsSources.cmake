# The settings windows and the view of the render settings they show.
target_sources(Quorvela PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SettingsView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsWindow.cpp)
target_link_libraries(Quorvela PUBLIC qv_global_state qv_app_state)
