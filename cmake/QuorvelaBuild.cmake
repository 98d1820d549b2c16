# Build settings shared by every target of the project.

if(QV_SANITIZE)
    # One sanitized build of everything, JUCE included, so the plug-in binaries and the
    # programs that host them share one runtime.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Warnings for the project's own code; third-party modules keep their own settings.
function(qv_target_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                           -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
                           -Woverloaded-virtual)
endfunction()

# A static library of one subsystem or platform layer: the sources given, the project's
# source root on the include path, warnings on.
function(qv_add_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/Quorvela_AuV3")
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    qv_target_warnings(${target})
endfunction()
