# Reads every #include of the program's sources against the layer table (cmake -P script, run as a
# build step). A source may include headers of its own folder and of the folders its library may
# reach; an engine source includes none of JUCE's window, view or plug-in modules. Every breach is
# listed, then the step fails.
#   -DQV_SOURCE_ROOT=<Quorvela_AuV3>  -DQV_LAYER_TABLE=<qv_layers.cmake>  -DQV_STAMP=<file to touch>

cmake_minimum_required(VERSION 3.25)

include("${QV_LAYER_TABLE}")

# JUCE modules that only the interface and the plug-in may include.
set(view_modules juce_gui_basics juce_gui_extra juce_opengl juce_audio_processors juce_audio_utils
                 juce_audio_plugin_client)

set(breaches)
foreach(layer IN LISTS QV_LAYER_LIBRARIES)
    set(folder "${QV_LAYER_${layer}_FOLDER}")
    set(reaches "${QV_LAYER_${layer}_REACHES}")
    file(GLOB files LIST_DIRECTORIES false "${QV_SOURCE_ROOT}/${folder}/*.h" "${QV_SOURCE_ROOT}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
        file(RELATIVE_PATH shown "${QV_SOURCE_ROOT}" "${file}")
        foreach(line IN LISTS lines)
            if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
                set(included "${CMAKE_MATCH_1}")
                if(NOT included MATCHES "/" OR NOT EXISTS "${QV_SOURCE_ROOT}/${included}")
                    continue()
                endif()
                get_filename_component(included_folder "${included}" DIRECTORY)
                if(NOT included_folder IN_LIST reaches)
                    list(APPEND breaches "${shown}: includes \"${included}\", but ${layer} may not use ${included_folder}/")
                endif()
            elseif(QV_LAYER_${layer}_ENGINE AND line MATCHES "#[ \t]*include[ \t]*<([a-z_]+)/")
                if(CMAKE_MATCH_1 IN_LIST view_modules)
                    list(APPEND breaches "${shown}: includes <${CMAKE_MATCH_1}/...>, but ${layer} is part of the headless engine")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

if(breaches)
    list(LENGTH breaches count)
    list(JOIN breaches "\n  " listed)
    message(FATAL_ERROR "${count} include(s) break the layer table of Quorvela_AuV3/CMakeLists.txt:\n  ${listed}")
endif()
file(TOUCH "${QV_STAMP}")
