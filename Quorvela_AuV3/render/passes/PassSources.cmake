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

# Copies a folder of resources/ into a plug-in target's bundle after each build, into the folder
# given relative to the target's binary, where the program's lookups search.
function(qv_bundle_resource_folder target resource_folder relative_folder)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${PROJECT_SOURCE_DIR}/resources/${resource_folder}"
                "$<TARGET_FILE_DIR:${target}>/${relative_folder}"
        VERBATIM)
endfunction()

# The shipped shaders, where the shader lookup searches.
function(qv_bundle_shaders target relative_folder)
    qv_bundle_resource_folder(${target} shaders ${relative_folder})
endfunction()

# The shipped example projects, where the example lookup searches.
function(qv_bundle_example_projects target relative_folder)
    qv_bundle_resource_folder(${target} example-projects ${relative_folder})
endfunction()
