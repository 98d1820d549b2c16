# The mixer: blend modes, the mixer record and its render path, masks on the upper frame.
target_sources(qv_render PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ISFMixer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MixerMask.cpp)
