#pragma once

// FFmpeg's text for one of its error codes, for the reasons the libraries report.

#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace quarn {

inline std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace quarn
