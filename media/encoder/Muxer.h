#pragma once

// The one muxer of an encoding job: the container and its file, the streams' header with the
// file's metadata and chapter marks, every stream's packets interleaved by time (the encoders
// and the tracks copied from the disc hand theirs over from their own threads), the trailer.
// A file the muxer created and could not finish is removed.

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "media/encoder/EncoderOptions.h"

struct AVFormatContext;
struct AVOutputFormat;
struct AVPacket;
struct AVStream;

namespace quarn {

class Muxer {
public:
    Muxer() = default;
    ~Muxer();
    Muxer(const Muxer&) = delete;
    Muxer& operator=(const Muxer&) = delete;

    // Sets up the container of format for path; false with a reason when it cannot.
    bool Create(const AVOutputFormat* format, const std::string& path);
    // Before Start: the container, for its streams' set-up (its flags, its name).
    AVFormatContext* Context() const { return context_; }
    AVStream* NewStream();
    // Opens the file (a name reserved for it, or a new one; never one holding data) and writes
    // the header with the file's metadata and chapters (each ends where the next starts, the last
    // at end100ns).
    bool Start(const std::vector<std::pair<std::string, std::string>>& metadata,
               const std::vector<EncoderChapter>& chapters, int64_t end100ns);
    // Any thread: one packet of a stream, its times in the stream's time base.
    bool Write(AVPacket* packet);
    // The trailer, and the file closed.
    bool Finish();
    // Closes without finishing; the file goes if the muxer made it.
    void Abandon();

    const std::string& Error() const { return error_; }

private:
    bool Fail(std::string reason);
    bool AddChapters(const std::vector<EncoderChapter>& chapters, int64_t end100ns);
    void Release();

    std::string path_;
    AVFormatContext* context_ = nullptr;
    bool fileCreated_ = false;  // the file may be removed again
    bool finished_ = false;
    std::mutex writeMutex_;     // Write from several threads
    std::string error_;         // the first failure's reason; guarded by writeMutex_ once started
};

}  // namespace quarn
