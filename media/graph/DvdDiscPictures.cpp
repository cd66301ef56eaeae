// What kinds of pictures a title's VOBs hold, from the MPEG-2 picture headers of a sample of its
// VOBUs (see DvdDisc::PictureKindsOf).

#include <algorithm>
#include <cstdarg>
#include <deque>
#include <set>
#include <vector>

extern "C" {
#include <dvdread/dvd_reader.h>
#include <libavcodec/avcodec.h>
}

#include "base/Log.h"
#include "media/graph/DvdDisc.h"
#include "media/graph/DvdPictureFilter.h"
#include "media/graph/StreamDecoder.h"

namespace quarn {

namespace {

// Every cell's first VOBU and this many more, evenly over the title.
constexpr size_t kSampledVobus = 48;
// Of each, its first sectors: the I picture and the pictures after it.
constexpr uint32_t kSectorsRead = 160;
// Pictures without repeat flags may be hard-telecined film: this many of those VOBUs, evenly
// chosen, are decoded to look for the 3:2 cadence of combed pictures.
constexpr size_t kDecodedVobus = 16;

void ReadLog(void*, dvd_logger_level_t level, const char* format, va_list args)
{
    LogDvdLibrary(level, format, args);
}

// The video elementary stream of a run of program-stream packs.
std::vector<uint8_t> VideoOf(const std::vector<uint8_t>& packs)
{
    std::vector<uint8_t> video;
    for (size_t at = 0; at + DVD_VIDEO_LB_LEN <= packs.size(); at += DVD_VIDEO_LB_LEN) {
        const uint8_t* pack = packs.data() + at;
        if (pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA) continue;
        int pos = 14 + (pack[13] & 7);
        while (pos + 9 <= DVD_VIDEO_LB_LEN && pack[pos] == 0 && pack[pos + 1] == 0 && pack[pos + 2] == 1) {
            const int next = pos + 6 + ((pack[pos + 4] << 8) | pack[pos + 5]);
            if (next > DVD_VIDEO_LB_LEN) break;
            if (pack[pos + 3] == 0xE0) {
                const int payload = pos + 9 + pack[pos + 8];
                if (payload < next) video.insert(video.end(), pack + payload, pack + next);
            }
            pos = next;
        }
    }
    return video;
}

enum class Decoded { kFilm, kVideo, kTooFew };

// Whether a VOBU's pictures show the 3:2 cadence of hard-telecined film once decoded; too few
// pictures (a title's last VOBU, say) tell nothing.
Decoded DecodedKind(const std::vector<uint8_t>& video)
{
    StreamDecoder decoder;
    if (!decoder.Open(AV_CODEC_ID_MPEG2VIDEO, true)) return Decoded::kTooFew;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    std::deque<bool> combed;
    auto take = [&](AVFrame* picture) { combed.push_back(DvdPictureFilter::Combed(picture)); };
    if (frame && packet) {
        decoder.Decode(video.data(), static_cast<int>(video.size()), -1, frame, packet, take);
        decoder.Drain(frame, packet, take);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    // Two cycles of the cadence at least, from any of the first places on (a GOP's first
    // pictures may be missing: they need the GOP before).
    constexpr size_t kEnough = 10;
    if (combed.size() < kEnough) return Decoded::kTooFew;
    for (int skip = 0; skip < 5 && combed.size() >= kEnough; ++skip) {
        if (DvdPictureFilter::ShowsTelecineCadence(combed)) return Decoded::kFilm;
        combed.pop_front();
    }
    return Decoded::kVideo;
}

}  // namespace

DvdDisc::PictureKinds DvdDisc::PictureKindsOf(const std::string& path, int title) const
{
    PictureKinds kinds;
    const DvdTitleFacts* facts = Title(title);
    const DvdTitleSetFacts* set = facts ? TitleSet(facts->titleSet) : nullptr;
    if (!facts || !set || facts->pgcn <= 0 || set->vobuStarts.empty()) return kinds;
    const auto cells = set->cellSectors.find(facts->pgcn);
    if (cells == set->cellSectors.end() || cells->second.empty()) return kinds;
    // The VOBUs of the title's cells, and which of them start a cell.
    std::vector<uint32_t> vobus;
    std::set<uint32_t> sampled;
    for (const DvdTitleSetFacts::CellSectors& cell : cells->second) {
        if (cell.otherAngle) continue;
        const auto from = std::lower_bound(set->vobuStarts.begin(), set->vobuStarts.end(), cell.first);
        const auto to = std::upper_bound(set->vobuStarts.begin(), set->vobuStarts.end(), cell.last);
        if (from != to) sampled.insert(*from);
        vobus.insert(vobus.end(), from, to);
    }
    for (size_t k = 0; k < kSampledVobus && !vobus.empty(); ++k) sampled.insert(vobus[k * vobus.size() / kSampledVobus]);

    dvd_logger_cb logger{ReadLog};
    dvd_reader_t* dvd = DVDOpen2(nullptr, &logger, path.c_str());
    dvd_file_t* file = dvd ? DVDOpenFile(dvd, facts->titleSet, DVD_READ_TITLE_VOBS) : nullptr;
    std::vector<uint8_t> packs(static_cast<size_t>(kSectorsRead) * DVD_VIDEO_LB_LEN);
    std::vector<std::vector<uint8_t>> unflagged;  // the video of VOBUs without repeat flags
    for (const uint32_t start : sampled) {
        if (!file) break;
        const auto next = std::upper_bound(set->vobuStarts.begin(), set->vobuStarts.end(), start);
        const uint32_t sectors = std::min(kSectorsRead, next == set->vobuStarts.end() ? kSectorsRead : *next - start);
        const ssize_t read = DVDReadBlocks(file, static_cast<int>(start), sectors, packs.data());
        if (read <= 0) continue;
        const std::vector<uint8_t> video =
            VideoOf(std::vector<uint8_t>(packs.begin(), packs.begin() + read * DVD_VIDEO_LB_LEN));
        // Each picture coding extension (00 00 01 B5, extension 8): repeat_first_field and
        // progressive_frame. Film with pulldown flags repeats a field in every other picture.
        int pictures = 0;
        bool repeats = false;
        for (size_t i = 0; i + 9 <= video.size(); ++i) {
            if (video[i] != 0 || video[i + 1] != 0 || video[i + 2] != 1 || video[i + 3] != 0xB5) continue;
            if ((video[i + 4] >> 4) != 8) continue;
            ++pictures;
            const bool repeatFirstField = (video[i + 7] >> 1) & 1;
            const bool progressiveFrame = video[i + 8] >> 7;
            repeats |= repeatFirstField && progressiveFrame;
        }
        if (pictures < 2) continue;
        if (repeats) kinds.film = true;
        else unflagged.push_back(video);
    }
    if (file) DVDCloseFile(file);
    if (dvd) DVDClose(dvd);
    // Pictures of their own frame period: video, or film telecined into fields (which the
    // picture filter puts back together at the film's rate).
    for (size_t k = 0; k < unflagged.size() && k < kDecodedVobus; ++k) {
        const size_t pick = unflagged.size() <= kDecodedVobus ? k : k * unflagged.size() / kDecodedVobus;
        const Decoded kind = DecodedKind(unflagged[pick]);
        if (kind == Decoded::kFilm) kinds.film = true;
        if (kind == Decoded::kVideo) kinds.video = true;
    }
    return kinds;
}

}  // namespace quarn
