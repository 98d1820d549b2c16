# Chain items: the renderer wrapper of every item kind, the item itself and the texture sampler.
target_sources(qv_render PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ISFRenderWrapper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeptSourcePayload.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextureRenderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VideoEffect.cpp)
