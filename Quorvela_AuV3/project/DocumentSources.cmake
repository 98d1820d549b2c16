# The project documents: packages and their atomic writes, the flat project file, the open
# project's owner (new, open, save, autosave), recent documents and the unsaved-changes check.
target_sources(qv_project PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ProjectFileManagerDocuments.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProjectPackage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProjectSaveLocation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecentDocuments.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UnsavedChanges.cpp)
