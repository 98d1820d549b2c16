# Modulation sources, range shaping, float and bool values, macros.
target_sources(qv_values PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BoolValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FloatValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainThreadRelay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManualModSources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MinMaxValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModMacro.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterSourceData.cpp)
