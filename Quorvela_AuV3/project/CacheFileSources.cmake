# The cache folder's lookup and the move of finished downloads into it.
target_sources(qv_project PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ProjectFileCache.cpp)
