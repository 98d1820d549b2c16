# Tests of the button group of the shared controls.
include(${PROJECT_SOURCE_DIR}/Quorvela_AuV3/ui/controls/ButtonSources.cmake)
