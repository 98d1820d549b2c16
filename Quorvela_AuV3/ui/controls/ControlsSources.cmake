# The shared controls and the program's look, compiled into the JUCE target. Each group of
# controls lists its sources in a file of its own.
target_sources(Quorvela PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ControlEnvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DragAndHideCursor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LayoutConstants.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterWithLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuorvelaLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Theme.cpp)
foreach(group IconSources SliderSources ButtonSources CardSources EditorSources)
    include(${CMAKE_CURRENT_LIST_DIR}/${group}.cmake OPTIONAL)
endforeach()
