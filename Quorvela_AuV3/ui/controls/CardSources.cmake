# The card group of the shared controls: its sources and the libraries they need beyond JUCE.
set(QV_UI_CARD_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/HorizontalValueView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuorvelaBackgroundView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuorvelaCardEnderView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuorvelaCardFeedbackStopView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuorvelaCardStarterView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuorvelaCardView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuorvelaTopBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuorvelaTopBarTitle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SectionGroup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SheetModalView.cpp)
set(QV_UI_CARD_LIBRARIES)
