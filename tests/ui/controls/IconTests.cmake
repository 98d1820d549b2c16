# Tests of the icon group of the shared controls.
include(${PROJECT_SOURCE_DIR}/Quorvela_AuV3/ui/controls/IconSources.cmake)
qv_add_test(qv_ui_icon_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/IconTests.cpp
        ${QV_UI_ICON_SOURCES}
    DEPENDS qv_plugin_shared_code ${QV_UI_ICON_LIBRARIES})
