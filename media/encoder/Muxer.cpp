/*
 * Drives one libavformat output context: Create allocates it, Start opens the file and writes the
 * header, Write feeds packets, and Finish or Abandon ends it. Streams must be complete before
 * Start, because the header is made from them. Fail keeps the first reason in error_, which Finish
 * reads to choose between writing the trailer and deleting the file.
 */
#include "media/encoder/Muxer.h"

#include <algorithm>
#include <cstring>

#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "media/encoder/AvError.h"
#include "media/encoder/OutputFile.h"

namespace quarn {

namespace {

constexpr AVRational kTime100ns = {1, 10000000};

}  // namespace

Muxer::~Muxer()
{
    // finished_ must guard this: a successful Finish leaves fileCreated_ as it was, so Abandon
    // could delete the completed file.
    if (!finished_) Abandon();
    Release();
}

bool Muxer::Fail(std::string reason)
{
    if (error_.empty()) error_ = std::move(reason);
    return false;
}

bool Muxer::Create(const AVOutputFormat* format, const std::string& path)
{
    path_ = path;
    if (avformat_alloc_output_context2(&context_, format, nullptr, path.c_str()) < 0 || !context_) {
        return Fail("cannot set up the output \"" + path + "\"");
    }
    return true;
}

AVStream* Muxer::NewStream()
{
    return context_ ? avformat_new_stream(context_, nullptr) : nullptr;
}

bool Muxer::Start(const std::vector<std::pair<std::string, std::string>>& metadata,
                  const std::vector<EncoderChapter>& chapters, int64_t end100ns)
{
    if (!context_) return Fail("no output set up");
    // Formats flagged AVFMT_NOFILE handle their files themselves, so pb stays null and
    // fileCreated_ false for them.
    if (!(context_->oformat->flags & AVFMT_NOFILE)) {
        // Only a file this job creates (or that was reserved for it) may be removed again.
        std::string error;
        if (!OpenOutputFile(&context_->pb, path_, fileCreated_, error)) return Fail(error);
    }
    for (const auto& [key, value] : metadata) av_dict_set(&context_->metadata, key.c_str(), value.c_str(), 0);
    if (!AddChapters(chapters, end100ns)) return Fail("out of memory");
    AVDictionary* options = nullptr;
    // With update set, image2 writes to the plain path instead of expecting a number pattern in
    // it.
    if (std::strcmp(context_->oformat->name, "image2") == 0) av_dict_set(&options, "update", "1", 0);
    const int result = avformat_write_header(context_, &options);
    av_dict_free(&options);
    if (result < 0) return Fail("cannot start writing \"" + path_ + "\": " + AvError(result));
    return true;
}

// The chapter marks, in the container's hands (it frees them with itself).
bool Muxer::AddChapters(const std::vector<EncoderChapter>& chapters, int64_t end100ns)
{
    if (chapters.empty()) return true;
    context_->chapters = static_cast<AVChapter**>(av_calloc(chapters.size(), sizeof(AVChapter*)));
    if (!context_->chapters) return false;
    for (size_t c = 0; c < chapters.size(); ++c) {
        auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (!chapter) return false;
        // nb_chapters grows with each stored entry, so after a failed allocation the container
        // frees just the chapters that exist.
        context_->chapters[context_->nb_chapters++] = chapter;
        chapter->id = static_cast<int64_t>(c) + 1;
        chapter->time_base = kTime100ns;
        chapter->start = chapters[c].start100ns;
        // Starts of 0 and 600 with end100ns 900 give 0-600 and 600-900; an end100ns of 0 gives
        // 600-601 for the last, keeping its end after its start.
        chapter->end = c + 1 < chapters.size() ? chapters[c + 1].start100ns : std::max(end100ns, chapters[c].start100ns + 1);
        av_dict_set(&chapter->metadata, "title", chapters[c].title.c_str(), 0);
    }
    return true;
}

bool Muxer::Write(AVPacket* packet)
{
    std::lock_guard lock(writeMutex_);
    const int result = av_interleaved_write_frame(context_, packet);
    // Output is buffered, so a failed write may show only in pb->error while the call itself
    // succeeds.
    if (result < 0 || (context_->pb && context_->pb->error < 0)) {
        const int code = result < 0 ? result : context_->pb->error;
        return Fail("cannot write \"" + path_ + "\": " + AvError(code));
    }
    return true;
}

bool Muxer::Finish()
{
    std::lock_guard lock(writeMutex_);
    finished_ = true;
    bool ok = error_.empty();
    if (ok) {
        const int result = av_write_trailer(context_);
        if (result < 0) ok = Fail("cannot finish \"" + path_ + "\": " + AvError(result));
    }
    if (context_ && context_->pb) {
        // Closing flushes the last buffered bytes, so a full disk may surface only here, after a
        // good trailer.
        const int result = avio_closep(&context_->pb);
        if (result < 0) ok = Fail("cannot write \"" + path_ + "\": " + AvError(result));
    }
    if (!ok && fileCreated_) {
        ::unlink(path_.c_str());  // nothing half-written stays behind
        fileCreated_ = false;
    }
    return ok;
}

void Muxer::Abandon()
{
    finished_ = true;
    if (context_ && context_->pb) avio_closep(&context_->pb);
    if (fileCreated_) ::unlink(path_.c_str());
    fileCreated_ = false;
}

void Muxer::Release()
{
    if (context_) {
        // avformat_free_context leaves pb alone, so it is closed first; the streams NewStream
        // returned die with the context.
        if (context_->pb) avio_closep(&context_->pb);
        avformat_free_context(context_);
        context_ = nullptr;
    }
}

}  // namespace quarn
