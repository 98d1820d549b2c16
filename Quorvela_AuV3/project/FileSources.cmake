# The user folder tree: its folder kinds, listings, unique names, safe file names, and the
# mapping and favourite files.
target_sources(qv_project PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ProjectFileManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProjectFileMappings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SafeFileName.cpp)
