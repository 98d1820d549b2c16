# Tests of the card group of the shared controls.
qv_add_test(qv_ui_card_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/CardViewTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/CardPiecesTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HorizontalValueViewTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SectionGroupTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SheetModalViewTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DebounceTests.cpp
    DEPENDS qv_plugin_shared_code)
