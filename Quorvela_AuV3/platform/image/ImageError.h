#pragma once

#include "platform/Result.h"

#include <string>

namespace qv {

// Why an image could not be read, decoded or encoded, in words for the person at the screen.
// A plain value.
struct ImageError
{
    std::string message;

    bool operator== (const ImageError&) const = default;
};

template <class T>
using ImageResult = Result<T, ImageError>;

} // namespace qv
