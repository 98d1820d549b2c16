# The user's render settings and the frame output switch, which runs a frame-share server.
target_sources(qv_render PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RenderSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SyphonSettings.cpp)
target_link_libraries(qv_render PUBLIC qv_frameshare)
