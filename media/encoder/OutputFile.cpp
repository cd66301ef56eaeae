/*
 * Opens a job's output through FFmpeg's I/O layer after looking at what the path holds: a regular
 * file with data is refused, while an absent or empty one is opened and reported as removable.
 */
#include "media/encoder/OutputFile.h"

#include <sys/stat.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/dict.h>
}

#include "media/encoder/AvError.h"

namespace quarn {

bool OpenOutputFile(AVIOContext** pb, const std::string& path, bool& created, std::string& error)
{
    struct stat existing {};
    const bool existed = ::lstat(path.c_str(), &existing) == 0;
    if (existed && S_ISREG(existing.st_mode) && existing.st_size > 0) {
        error = "\"" + path + "\" exists already and is not written over";
        return false;
    }
    // FFmpeg's file protocol truncates on writing unless told otherwise; with 0, bytes that arrive
    // after the size check survive the open.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "truncate", "0", 0);
    const int result = avio_open2(pb, path.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        error = "cannot create \"" + path + "\": " + AvError(result);
        return false;
    }
    // A device or other special file is written to, never removed.
    created = !existed || S_ISREG(existing.st_mode);
    return true;
}

}  // namespace quarn
