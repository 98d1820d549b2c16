# Tests of the icon group of the shared controls.
qv_add_test(qv_ui_icon_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/IconTests.cpp
    DEPENDS qv_plugin_shared_code)
