# The icon group of the shared controls: its sources and the libraries they need beyond JUCE.
set(QV_UI_ICON_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/IconGlyph.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Icons.cpp)
set(QV_UI_ICON_LIBRARIES)
