#pragma once

// A DVD subpicture stream kept as a VobSub track: the packets of each subpicture unit joined
// into one cue, timed by its first packet; its display time read from the unit's commands. A
// cue the disc does not end itself ends when the next one starts (it is held until then).
// Forced only: the cues the disc marks as forced.

#include <cstdint>
#include <vector>

#include "media/encoder/TrackWriter.h"

namespace quarn {

// What a subpicture unit's commands say: when it shows and when it goes, after its time
// (100 ns; -1 when unsaid), and whether it is forced.
struct SubpictureTiming {
    bool valid = false;
    int64_t show100ns = -1;
    int64_t hide100ns = -1;
    bool forced = false;
};
SubpictureTiming ReadSubpictureTiming(const uint8_t* unit, int32_t size);

// The VobSub header FFmpeg's muxers carry (size and palette as a player reads them).
std::string VobSubHeader(int width, int height, const std::vector<uint32_t>& palette);

class SubtitleCopier final : public TrackWriter {
public:
    SubtitleCopier(const EncoderTrack& track, Emit emit) : TrackWriter(track, emit) {}

    bool Describe(AVStream* stream) override;
    bool Add(int64_t time100ns, int32_t unitOffset, const uint8_t* data, int32_t size) override;
    bool Finish() override;

private:
    bool Complete();
    bool Send(int64_t end100ns);

    std::vector<uint8_t> unit_;   // the unit being joined
    size_t unitSize_ = 0;         // as its first two bytes say
    int64_t unitTime_ = -1;
    std::vector<uint8_t> held_;   // a whole cue waiting for its end
    int64_t heldTime_ = -1;
    SubpictureTiming heldTiming_;
};

}  // namespace quarn
