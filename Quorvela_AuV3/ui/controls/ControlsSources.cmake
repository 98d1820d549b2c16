# The shared controls and the program's look, compiled into the JUCE target. Each group of
# controls lists its sources in a file of its own (<Group>Sources.cmake, setting
# QV_UI_<GROUP>_SOURCES and QV_UI_<GROUP>_LIBRARIES).
target_sources(Quorvela PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ControlEnvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DragAndHideCursor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LayoutConstants.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterWithLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuorvelaLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Theme.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Timeline.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VerticalValueDrag.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowKeyListener.cpp)
foreach(group Icon Slider Button Card Editor)
    include(${CMAKE_CURRENT_LIST_DIR}/${group}Sources.cmake)
    string(TOUPPER ${group} GROUP)
    target_sources(Quorvela PRIVATE ${QV_UI_${GROUP}_SOURCES})
    target_link_libraries(Quorvela PUBLIC ${QV_UI_${GROUP}_LIBRARIES})
endforeach()
