# The clip playback and export view, compiled into the JUCE target.
target_sources(Quorvela PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ClipPlayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlaybackView.cpp)
target_link_libraries(Quorvela PUBLIC qv_export qv_app_state qv_media)
