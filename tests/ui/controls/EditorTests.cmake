# Tests of the editor group of the shared controls, which builds on the icon, slider, button and
# card groups.
qv_add_test(qv_ui_editor_tests
    SOURCES
        ToggleViewTests.cpp
        TresholdViewTests.cpp
        RangeValueEditorTests.cpp
        ParameterRowTests.cpp
    DEPENDS qv_plugin_shared_code)
