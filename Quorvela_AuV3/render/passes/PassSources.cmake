# The shader passes every source and track uses (layer transform, resize, feedback) and the
# lookup of the shaders shipped with the plug-in.
target_sources(qv_render PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BundledShaders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFFeedback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFLayerTransform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISFResize.cpp)

# A build run from its tree finds the shipped shaders in the source folder; the plug-in bundles
# get their own copy (qv_bundle_shaders).
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/BundledShaders.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS QV_SOURCE_SHADERS_DIR="${PROJECT_SOURCE_DIR}/resources/shaders")

# Copies the shipped shaders into a plug-in target's bundle after each build, into the folder
# given relative to the target's binary, where the lookup searches.
function(qv_bundle_shaders target relative_folder)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${PROJECT_SOURCE_DIR}/resources/shaders"
                "$<TARGET_FILE_DIR:${target}>/${relative_folder}"
        VERBATIM)
endfunction()
