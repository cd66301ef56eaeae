#pragma once

// A file-to-file job of the encoder library (the PSP thumbnail): decode the input's video from
// a start time, scale, encode a number of pictures into the output.

#include <string>

#include "media/encoder/EncoderOptions.h"

namespace quarn {

// Runs the whole job. Returns false with a reason; a failed job leaves no output file.
bool RunConvertJob(const EncoderOptions& options, std::string& error);

}  // namespace quarn
