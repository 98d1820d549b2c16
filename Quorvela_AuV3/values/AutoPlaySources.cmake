target_sources(qv_values PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AutoPlayer.cpp)
