# The ISF scene wrapper: a scene with the effect parameters that feed it, its record, and the
# shader files of online shaders.
target_sources(qv_render PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ISFSceneWrapper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFShaderResponse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShaderFileWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShaderFolderWriter.cpp)
