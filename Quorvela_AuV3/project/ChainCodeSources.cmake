# Compressed text: chain codes and the screenshot images of chain presets.
target_sources(qv_project PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ChainCode.cpp)
