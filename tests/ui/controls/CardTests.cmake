# Tests of the card group of the shared controls.
include(${PROJECT_SOURCE_DIR}/Quorvela_AuV3/ui/controls/CardSources.cmake)
include(${PROJECT_SOURCE_DIR}/Quorvela_AuV3/ui/controls/IconSources.cmake)
qv_add_test(qv_ui_card_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/CardViewTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/CardPiecesTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HorizontalValueViewTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SectionGroupTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SheetModalViewTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DebounceTests.cpp
        ${QV_UI_CARD_SOURCES}
        ${QV_UI_ICON_SOURCES}
    DEPENDS qv_plugin_shared_code ${QV_UI_CARD_LIBRARIES} ${QV_UI_ICON_LIBRARIES})
