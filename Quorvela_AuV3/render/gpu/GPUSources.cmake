# GPU buffers: textures recycled by the pool, copies and fills, read-back, full-screen geometry.
target_sources(qv_render PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FullScreenPass.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GPUBuffer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GPUBufferCopier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GPUBufferPool.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GPUTexture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PixelFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PixelStreamer.cpp)
