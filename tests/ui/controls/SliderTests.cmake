# Tests of the slider group of the shared controls.
qv_add_test(qv_ui_slider_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/BasicCustomSliderTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/KnobTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ParameterMapTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SliderBarTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SliderParameterTests.cpp
    DEPENDS qv_plugin_shared_code)
