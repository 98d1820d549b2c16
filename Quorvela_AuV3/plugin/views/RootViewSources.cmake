# The editor's content: the top bar over the main render view, or the start placeholder. The
# pieces it shows (render views, external screens, clip playback, settings windows) are part of
# the program once their folders are; each is switched on here as it is present.
target_sources(Quorvela PRIVATE ${CMAKE_CURRENT_LIST_DIR}/QuorvelaRootView.cpp)
target_link_libraries(Quorvela PUBLIC qv_plugin_instance)

if(TARGET qv_render_view)
    target_compile_definitions(Quorvela PRIVATE QV_HAS_RENDER_VIEW=1)
endif()
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../../render/view/RenderViewSources.cmake
   AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/../host/WindowedGL.cpp)
    target_compile_definitions(Quorvela PRIVATE QV_HAS_WINDOWED_GL=1)
endif()
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../../render/screens/ScreenSources.cmake)
    target_compile_definitions(Quorvela PRIVATE QV_HAS_SCREENS=1)
endif()
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../../render/playback/PlaybackSources.cmake)
    target_compile_definitions(Quorvela PRIVATE QV_HAS_PLAYBACK=1)
endif()
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/SettingsSources.cmake)
    target_compile_definitions(Quorvela PRIVATE QV_HAS_SETTINGS=1)
endif()
