# The ISF runtime: header parsing, translation to core-profile GLSL, scenes.
target_sources(qv_render PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GLSLBuiltInSignatures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GLSLTokens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFExpression.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFHeaderParser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFImageFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFInputParser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFNames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFTranslator.cpp)

# Imported images are decoded with stb_image (its implementation ships as a library).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QV_STB REQUIRED IMPORTED_TARGET GLOBAL stb)
target_link_libraries(qv_render PRIVATE PkgConfig::QV_STB)
