/*
 * Turns FFmpeg's error codes into readable messages, with the bare number as the text when the
 * library has no description for a code.
 */
#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/error.h>
}

namespace qv {

std::string ffmpegErrorText (int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror (code, text, sizeof (text)) < 0)
        return "error " + std::to_string (code);
    return text;
}

MediaError mediaError (std::string_view what, int code)
{
    return { std::string (what) + ": " + ffmpegErrorText (code) };
}

} // namespace qv
