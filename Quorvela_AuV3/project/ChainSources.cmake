# The effect chain: its model, render and record.
target_sources(qv_project PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Chain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChainRecord.cpp)
