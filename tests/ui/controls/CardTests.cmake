# Tests of the card group of the shared controls.
include(${PROJECT_SOURCE_DIR}/Quorvela_AuV3/ui/controls/CardSources.cmake)
