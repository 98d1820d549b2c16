# Build settings shared by every target of the project.

if(QV_SANITIZE)
    # One sanitized build of everything, JUCE included, so the plug-in binaries and the
    # programs that host them share one runtime.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(QV_FUZZ)
    # The fuzz build: everything carries libFuzzer's coverage instrumentation and the sanitizers,
    # and any undefined behaviour stops the run as a finding; only the harnesses link the fuzzer.
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "QV_FUZZ needs clang (scripts/fuzz.sh configures it)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# The program's code ends up inside the plug-in's shared object: none of it is exported, so a
# host that carries its own copy of the same libraries (JUCE above all) never binds to ours.
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# mold links every executable, test program and plug-in.
find_program(QV_MOLD mold)
if(NOT QV_MOLD)
    message(FATAL_ERROR "The linker mold is missing: run scripts/install-deps.sh")
endif()
add_link_options(-fuse-ld=mold)

# ccache for every compile (scripts/build.sh turns it on). Paths are rewritten relative to the
# repository's top and the build folder is left out of the hash, so a clone in another folder
# hits what this one's builds put in the cache; the cache is sized for the normal and the
# sanitized build together.
option(QV_CCACHE "Compile through ccache" OFF)
set(QV_CCACHE_SIZE "8G" CACHE STRING "Size of the ccache cache")
if(QV_CCACHE)
    find_program(QV_CCACHE_PROGRAM ccache)
    if(NOT QV_CCACHE_PROGRAM)
        message(FATAL_ERROR "ccache is missing: run scripts/install-deps.sh")
    endif()
    # A precompiled header is known to ccache by the checksum file the launcher writes beside it.
    set(launcher env
        "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
        CCACHE_NOHASHDIR=true
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_PCH_EXTSUM=true
        "CCACHE_MAXSIZE=${QV_CCACHE_SIZE}"
        "${PROJECT_SOURCE_DIR}/scripts/ccache-compile.sh")
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# Precompiled headers, one per family of targets that compile with the same settings: the
# engine (the standard library and JSON), the interface (the same and JUCE's GUI modules), and the
# tests of each (the same and GoogleTest). The first target of a family compiles its header; the
# others reuse it. Every program compiles with -fPIC, executables included, so that one header
# serves libraries and programs alike.
add_compile_options(-fPIC)
set(QV_PRECOMPILED_engine
    <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <filesystem> <functional> <map>
    <memory> <mutex> <optional> <set> <span> <string> <string_view> <utility> <variant> <vector>
    <nlohmann/json.hpp>)
set(QV_PRECOMPILED_interface ${QV_PRECOMPILED_engine} <juce_gui_basics/juce_gui_basics.h>)
set(QV_PRECOMPILED_engine_tests ${QV_PRECOMPILED_engine} <gtest/gtest.h> <gmock/gmock.h>)
set(QV_PRECOMPILED_interface_tests ${QV_PRECOMPILED_interface} <gtest/gtest.h> <gmock/gmock.h>)

# qv_precompile(<target> <engine|interface|engine_tests|interface_tests>)
function(qv_precompile target family)
    if(NOT DEFINED QV_PRECOMPILED_${family})
        message(FATAL_ERROR "qv_precompile(${target}): no family '${family}'")
    endif()
    get_property(owner GLOBAL PROPERTY QV_PRECOMPILED_${family}_OWNER)
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        target_precompile_headers(${target} PRIVATE ${QV_PRECOMPILED_${family}})
        set_property(GLOBAL PROPERTY QV_PRECOMPILED_${family}_OWNER ${target})
    endif()
    # A header that cannot be used (other settings) is said so, rather than silently parsed again.
    target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()

# Copies a folder of resources/ into a plug-in target's bundle after each build, into the folder
# given relative to the target's binary, where the program's lookups search.
function(qv_bundle_resource_folder target resource_folder relative_folder)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${PROJECT_SOURCE_DIR}/resources/${resource_folder}"
                "$<TARGET_FILE_DIR:${target}>/${relative_folder}"
        VERBATIM)
endfunction()

include(QuorvelaLayers)
include(QuorvelaJuce)
