# The render loop: the manager of subscribers, its timer thread, the process-wide rate and size.
target_sources(qv_render PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RenderManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderThreadLoop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SharedRenderSettings.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/RenderSettingsSources.cmake)
