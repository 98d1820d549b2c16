# Tests of the editor group of the shared controls, which builds on the icon, slider, button and
# card groups.
foreach(group Icon Slider Button Card Editor)
    include(${PROJECT_SOURCE_DIR}/Quorvela_AuV3/ui/controls/${group}Sources.cmake)
endforeach()
qv_add_test(qv_ui_editor_tests
    SOURCES
        ToggleViewTests.cpp
        TresholdViewTests.cpp
        RangeValueEditorTests.cpp
        ParameterRowTests.cpp
        ${QV_UI_EDITOR_SOURCES}
        ${QV_UI_ICON_SOURCES}
        ${QV_UI_SLIDER_SOURCES}
        ${QV_UI_BUTTON_SOURCES}
        ${QV_UI_CARD_SOURCES}
    DEPENDS qv_plugin_shared_code ${QV_UI_EDITOR_LIBRARIES} ${QV_UI_ICON_LIBRARIES} ${QV_UI_SLIDER_LIBRARIES}
            ${QV_UI_BUTTON_LIBRARIES} ${QV_UI_CARD_LIBRARIES})
