# The editor's content: the top bar over the main render view, or the start placeholder.
target_sources(Quorvela PRIVATE ${CMAKE_CURRENT_LIST_DIR}/QuorvelaRootView.cpp)
target_link_libraries(Quorvela PUBLIC qv_plugin_instance)
