#pragma once

#include "platform/Result.h"

#include <string>
#include <string_view>

namespace qv {

// Why a media operation failed, as a value: the step that failed and the library's reason.
struct MediaError
{
    std::string message;
};

// What a media operation gave, or why it failed; MediaResult<void> for one that gives nothing.
template <class T>
using MediaResult = Result<T, MediaError>;

// The library's text for an FFmpeg error code.
std::string ffmpegErrorText (int code);

// "<what>: <library's text for code>".
MediaError mediaError (std::string_view what, int code);

} // namespace qv
