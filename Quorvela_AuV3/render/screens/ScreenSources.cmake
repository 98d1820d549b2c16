# The external output windows and the screen-saver inhibition while any is open.
target_sources(Quorvela PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ExternalScreenWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SleepPreventionManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowManager.cpp)
target_link_libraries(Quorvela PUBLIC qv_app_state)
