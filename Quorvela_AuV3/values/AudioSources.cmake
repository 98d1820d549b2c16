# Audio-driven values, the values an effect parameter holds, and the shared texture store.
target_sources(qv_values PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AudioWaveFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoundingBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EnvelopeGenerator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LogScale.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuorvelaTextureManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SelectValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextureValue.cpp)
