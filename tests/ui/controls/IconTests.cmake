# Tests of the icon group of the shared controls.
include(${PROJECT_SOURCE_DIR}/Quorvela_AuV3/ui/controls/IconSources.cmake)
