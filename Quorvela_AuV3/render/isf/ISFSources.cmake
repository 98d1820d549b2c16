# The ISF runtime: header parsing, translation to core-profile GLSL, scenes.
target_sources(qv_render PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GLSLBuiltInSignatures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GLSLTokens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFExpression.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFHeaderParser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFInputParser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFNames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFTranslator.cpp)
