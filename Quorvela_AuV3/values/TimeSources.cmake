# Time sources, clock, LFO, sequencer, time range and the shared framework value types.
target_sources(qv_values PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GlobalTime.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LFOSlave.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaTime.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderSize.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SelectSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sequencer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SequencerStepValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimeMultiplier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimeRange.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimeSource.cpp)
