# The button group of the shared controls: its sources and the libraries they need beyond JUCE.
# The drop-down menu counts user-perceived characters with ICU.
find_package(ICU REQUIRED COMPONENTS uc GLOBAL)
set(QV_UI_BUTTON_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ButtonImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ButtonImagePlain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ButtonImageText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ButtonShortcutView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ButtonStyles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DropDownMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoadingAPIView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OptionalColorModifier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SidebarTitleView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StyledButton.cpp)
set(QV_UI_BUTTON_LIBRARIES ICU::uc)
