# Colour values, effect parameters built from shader inputs, and the layer transform record.
target_sources(qv_values PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ColorConversion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColorValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Parameter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TransformParams.cpp)
