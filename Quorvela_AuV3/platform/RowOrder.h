#pragma once

namespace qv {

// The order of a frame's rows in memory: as images are stored, or as read back from OpenGL.
enum class RowOrder
{
    topFirst,
    bottomFirst
};

} // namespace qv
