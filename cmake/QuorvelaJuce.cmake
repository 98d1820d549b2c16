# JUCE's modules, compiled once for the whole build into qv_juce_modules. Everything that uses
# JUCE (the interface libraries, the plug-in, the window tests, the tools) links qv_juce, which
# carries the modules' include paths and definitions without compiling their sources again.

# Module settings every user must see the same way, since they change what the headers declare.
set(QV_JUCE_SETTINGS
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    # VST3 hosting, for the test that loads the built VST3 bundle the way a JUCE-based host does.
    # JUCE's VST3 wrapper then takes the SDK's declarations only, so the plug-in carries one copy.
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=0
    JUCE_PLUGINHOST_LADSPA=0)

set(QV_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils
    juce_opengl)

add_library(qv_juce_modules STATIC)
# The modules compile with the build's own flags (the build type's optimisation and debug level).
target_link_libraries(qv_juce_modules PRIVATE juce::juce_audio_utils juce::juce_opengl
                                              # Debian's JUCE decodes images with the system's libpng and libjpeg.
                                              juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(qv_juce_modules
    PUBLIC ${QV_JUCE_SETTINGS}
    # What the modules read of the plug-in they are part of: its name (the JACK client and the
    # accessibility name), the name of its ALSA sequencer client (the MIDI client other programs
    # list and connect to), and that it also builds as a standalone app.
    PRIVATE JucePlugin_Name="Quorvela" JUCE_ALSA_MIDI_NAME="QuorvelaMIDI" JucePlugin_Build_Standalone=1
            JucePlugin_Enable_ARA=0)

add_library(qv_juce INTERFACE)
target_link_libraries(qv_juce INTERFACE qv_juce_modules)
foreach(module IN LISTS QV_JUCE_MODULES)
    # JUCE's headers are third-party: our warning set does not apply to them.
    target_include_directories(qv_juce SYSTEM INTERFACE $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(qv_juce INTERFACE $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()

# juce_osc, compiled apart from the other modules for the OSC input alone: adding it to the list
# above would change what every JUCE user is compiled with.
add_library(qvjuce_osc STATIC "${JUCE_MODULES_DIR}/juce_osc/juce_osc.cpp")
target_link_libraries(qvjuce_osc PUBLIC qv_juce)
