# Files that enter the user tree from outside: imported files, the open panel, written text and
# shader files.
target_sources(qv_project PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ProjectFileImports.cpp)
