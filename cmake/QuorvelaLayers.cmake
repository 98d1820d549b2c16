# The layers of the program: a table of libraries (qv_layer), one per folder of Quorvela_AuV3/,
# each with what it may use. The libraries link exactly what the table says (qv_add_library,
# qv_use_layers), and a step of every build reads each #include of the program's sources against
# it (qv_check_layers) before any library compiles, so a library that reaches a layer it may not
# use fails the build.

set_property(GLOBAL PROPERTY QV_LAYERS "")

# qv_layer(<library> FOLDER <folder under Quorvela_AuV3, or - for none> [ENGINE]
#          [USES <libraries>...] HOLDS "<what it holds>")
# ENGINE marks the headless engine: it may use only engine libraries (and JUCE's modules behind
# an adapter), and its sources include none of JUCE's window, view or plug-in headers.
function(qv_layer name)
    cmake_parse_arguments(ARG "ENGINE" "FOLDER;HOLDS" "USES" ${ARGN})
    if(NOT ARG_FOLDER OR NOT ARG_HOLDS)
        message(FATAL_ERROR "qv_layer(${name}): FOLDER and HOLDS are required")
    endif()
    get_property(known GLOBAL PROPERTY QV_LAYERS)
    if(name IN_LIST known)
        message(FATAL_ERROR "qv_layer(${name}): the library is in the table twice")
    endif()
    foreach(used IN LISTS ARG_USES)
        if(NOT used IN_LIST known)
            message(FATAL_ERROR "qv_layer(${name}): '${used}' must come earlier in the table")
        endif()
        get_property(used_is_engine GLOBAL PROPERTY QV_LAYER_${used}_ENGINE)
        if(ARG_ENGINE AND NOT used_is_engine AND NOT used STREQUAL "qv_juce")
            message(FATAL_ERROR "qv_layer(${name}): the engine may not use '${used}'")
        endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY QV_LAYERS ${name})
    set_property(GLOBAL PROPERTY QV_LAYER_${name}_FOLDER "${ARG_FOLDER}")
    set_property(GLOBAL PROPERTY QV_LAYER_${name}_USES "${ARG_USES}")
    set_property(GLOBAL PROPERTY QV_LAYER_${name}_ENGINE ${ARG_ENGINE})
    if(NOT ARG_FOLDER STREQUAL "-")
        set_property(GLOBAL PROPERTY QV_FOLDER_${ARG_FOLDER}_LAYER ${name})
    endif()
endfunction()

# The table's entry for the library that the current folder builds; fails when there is none or
# when it names another folder.
function(_qv_layer_of_this_folder name out_uses)
    get_property(known GLOBAL PROPERTY QV_LAYERS)
    if(NOT name IN_LIST known)
        message(FATAL_ERROR "${name} is not in the layer table of Quorvela_AuV3/CMakeLists.txt")
    endif()
    get_property(folder GLOBAL PROPERTY QV_LAYER_${name}_FOLDER)
    file(RELATIVE_PATH here "${QV_SOURCE_ROOT}" "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT here STREQUAL folder)
        message(FATAL_ERROR "${name} is built in '${here}', but the layer table puts it in '${folder}'")
    endif()
    get_property(uses GLOBAL PROPERTY QV_LAYER_${name}_USES)
    set(${out_uses} "${uses}" PARENT_SCOPE)
endfunction()

# Warnings for the project's own code; third-party modules keep their own settings.
function(qv_target_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                           -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
                           -Woverloaded-virtual)
endfunction()

# qv_add_library(<library> SOURCES <files>... [LINKS <third-party targets>...])
# The static library of the current folder: its sources, the program's source root on the include
# path, warnings on, and the libraries the layer table lets it use. Libraries of the program are
# never named here: they come from the table.
function(qv_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    _qv_layer_of_this_folder(${name} uses)
    foreach(link IN LISTS ARG_LINKS)
        if(link MATCHES "^qv_")
            message(FATAL_ERROR "qv_add_library(${name}): '${link}' is a library of the program; the layer table says what ${name} uses")
        endif()
    endforeach()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${QV_SOURCE_ROOT}")
    target_link_libraries(${name} PUBLIC ${uses} ${ARG_LINKS})
    qv_target_warnings(${name})
    # Nothing of the program compiles before its includes have been read against the table.
    add_dependencies(${name} qv_layer_check)
    qv_layer_uses_juce(${name} with_juce)
    if(with_juce)
        qv_precompile(${name} interface)
    else()
        qv_precompile(${name} engine)
    endif()
endfunction()

# Whether the library reaches JUCE through the layer table.
function(qv_layer_uses_juce name out_var)
    _qv_layer_closure(${name} reachable)
    if(qv_juce IN_LIST reachable)
        set(${out_var} TRUE PARENT_SCOPE)
    else()
        set(${out_var} FALSE PARENT_SCOPE)
    endif()
endfunction()

# qv_use_layers(<target>): a target made by other means (the JUCE plug-in) links what the layer
# table lets it use.
function(qv_use_layers name)
    _qv_layer_of_this_folder(${name} uses)
    target_include_directories(${name} PUBLIC "${QV_SOURCE_ROOT}")
    target_link_libraries(${name} PUBLIC ${uses})
    qv_target_warnings(${name})
    add_dependencies(${name} qv_layer_check)
endfunction()

# Every library with the libraries it may reach: its own uses and, through them, theirs.
function(_qv_layer_closure name out_var)
    set(result)
    get_property(pending GLOBAL PROPERTY QV_LAYER_${name}_USES)
    while(pending)
        list(POP_FRONT pending next)
        if(NOT next IN_LIST result)
            list(APPEND result ${next})
            get_property(next_uses GLOBAL PROPERTY QV_LAYER_${next}_USES)
            list(APPEND pending ${next_uses})
        endif()
    endwhile()
    set(${out_var} "${result}" PARENT_SCOPE)
endfunction()

# Checks the table against the source tree (every folder with sources is one library, every
# library's folder exists), writes the table with each library's reachable folders into the build
# folder, and adds the build step that reads every #include against it.
function(qv_check_layers)
    get_property(layers GLOBAL PROPERTY QV_LAYERS)

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS LIST_DIRECTORIES false
         "${QV_SOURCE_ROOT}/*.h" "${QV_SOURCE_ROOT}/*.cpp")
    set(source_folders)
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH relative "${QV_SOURCE_ROOT}" "${source}")
        get_filename_component(folder "${relative}" DIRECTORY)
        list(APPEND source_folders "${folder}")
    endforeach()
    list(REMOVE_DUPLICATES source_folders)
    foreach(folder IN LISTS source_folders)
        get_property(owner GLOBAL PROPERTY QV_FOLDER_${folder}_LAYER)
        if(NOT owner)
            message(FATAL_ERROR "Quorvela_AuV3/${folder} holds sources but is no library of the layer table")
        endif()
    endforeach()

    set(table "# The layer table of Quorvela_AuV3/CMakeLists.txt, written at configure time.\n")
    foreach(layer IN LISTS layers)
        get_property(folder GLOBAL PROPERTY QV_LAYER_${layer}_FOLDER)
        if(folder STREQUAL "-")
            continue()
        endif()
        if(NOT IS_DIRECTORY "${QV_SOURCE_ROOT}/${folder}")
            message(FATAL_ERROR "The layer table puts ${layer} in Quorvela_AuV3/${folder}, which does not exist")
        endif()
        if(NOT TARGET ${layer})
            message(FATAL_ERROR "The layer table names ${layer}, which no CMakeLists.txt builds")
        endif()
        _qv_layer_closure(${layer} reachable)
        set(reachable_folders "${folder}")
        foreach(other IN LISTS reachable)
            get_property(other_folder GLOBAL PROPERTY QV_LAYER_${other}_FOLDER)
            if(NOT other_folder STREQUAL "-")
                list(APPEND reachable_folders "${other_folder}")
            endif()
        endforeach()
        get_property(engine GLOBAL PROPERTY QV_LAYER_${layer}_ENGINE)
        string(APPEND table "set(QV_LAYER_${layer}_FOLDER \"${folder}\")\n"
                            "set(QV_LAYER_${layer}_REACHES \"${reachable_folders}\")\n"
                            "set(QV_LAYER_${layer}_ENGINE \"${engine}\")\n")
        list(APPEND folder_layers ${layer})
    endforeach()
    string(APPEND table "set(QV_LAYER_LIBRARIES \"${folder_layers}\")\n")
    set(table_file "${CMAKE_BINARY_DIR}/qv_layers.cmake")
    file(WRITE "${table_file}" "${table}")

    set(stamp "${CMAKE_BINARY_DIR}/qv_layers.checked")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${CMAKE_COMMAND} -DQV_SOURCE_ROOT=${QV_SOURCE_ROOT} -DQV_LAYER_TABLE=${table_file}
                -DQV_STAMP=${stamp} -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake"
        DEPENDS ${sources} "${table_file}" "${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake"
        COMMENT "Checking every #include against the layer table"
        VERBATIM)
    add_custom_target(qv_layer_check ALL DEPENDS "${stamp}")
endfunction()
