# The track: its fields and record, its chain management and its per-frame render.
target_sources(qv_project PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Track.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TrackChains.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TrackMods.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TrackPreset.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TrackRecord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TrackRender.cpp)
