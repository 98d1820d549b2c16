# The slider group of the shared controls: its sources and the libraries they need beyond JUCE.
set(QV_UI_SLIDER_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BasicCustomSlider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FloatKnobView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FloatParameterView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FloatRenderingView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FloatSliderView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FloatValueSliderRenderView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FloatValueSliderView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KnobStaticView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterMapView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StaticSliderView.cpp)
set(QV_UI_SLIDER_LIBRARIES)
