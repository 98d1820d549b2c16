# Tests of the slider group of the shared controls.
include(${PROJECT_SOURCE_DIR}/Quorvela_AuV3/ui/controls/SliderSources.cmake)
qv_add_test(qv_ui_slider_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/BasicCustomSliderTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/KnobTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ParameterMapTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SliderBarTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SliderParameterTests.cpp
        ${QV_UI_SLIDER_SOURCES}
    DEPENDS qv_plugin_shared_code ${QV_UI_SLIDER_LIBRARIES})
