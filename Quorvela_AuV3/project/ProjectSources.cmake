# The project: its lifecycle and track list, its record, adding items and saved chains, the
# previewed item, add targets, and the three-track preset and group button records.
target_sources(qv_project PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AddTarget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GroupButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreviewedEffect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Project.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProjectAdd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProjectAddPreset.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProjectRecord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VortellePreset.cpp)
