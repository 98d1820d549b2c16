# The JUCE side of the render views: the windowed engine context and the on-screen render view.
target_sources(Quorvela PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../../plugin/host/WindowedGL.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderViewComponent.cpp)
target_link_libraries(Quorvela PRIVATE juce::juce_opengl)
target_link_libraries(Quorvela PUBLIC qv_render_view)
