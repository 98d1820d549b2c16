# Tests of the button group of the shared controls.
qv_add_test(qv_ui_button_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ButtonStyleTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ButtonWidgetTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DropDownMenuTests.cpp
    DEPENDS qv_plugin_shared_code)
