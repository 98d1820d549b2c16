# Tests of the button group of the shared controls.
include(${PROJECT_SOURCE_DIR}/Quorvela_AuV3/ui/controls/ButtonSources.cmake)
include(${PROJECT_SOURCE_DIR}/Quorvela_AuV3/ui/controls/IconSources.cmake)
qv_add_test(qv_ui_button_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ButtonStyleTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ButtonWidgetTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DropDownMenuTests.cpp
        ${QV_UI_BUTTON_SOURCES}
        ${QV_UI_ICON_SOURCES}
    DEPENDS qv_plugin_shared_code ${QV_UI_BUTTON_LIBRARIES} ${QV_UI_ICON_LIBRARIES})
