# Chain presets: the preset and its record, its screenshot, the chains folder, the readers of
# shared chain text and the saved-chains library.
target_sources(qv_project PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ChainPreset.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChainPresetFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SavedChainsManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SharedChainReader.cpp)
# Screenshots are PNG pictures, decoded with stb_image.
target_link_libraries(qv_project PRIVATE PkgConfig::QV_STB)
