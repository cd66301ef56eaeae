#pragma once

// What the user chose for a run before it starts: the range, how the picture is fitted, and the
// sound and subtitle the title plays while it is converted. The range dialog fills one; the
// converter builds one from its options.

#include <cstdint>
#include <optional>

namespace quarn {

// Where the range lies.
enum class RangeMode {
    FromHere = 0,    // from the current position to the title's end
    Between = 1,     // from start to end
    WholeTitle = 2,  // the whole title from its start (never stored as "Record Mode")
};

// The subtitle the title shows, and so draws into the picture.
struct SubtitleShown {
    enum Kind { AsTheDisc, Off, Stream } kind = AsTheDisc;
    int stream = 0;  // Stream: the title's logical stream
    static SubtitleShown None() { return {Off, 0}; }
    static SubtitleShown Of(int logical) { return {Stream, logical}; }
    bool operator==(const SubtitleShown&) const = default;
};

struct RangeChoice {
    RangeMode mode = RangeMode::FromHere;
    uint32_t start = 0;        // Between: HMSF timecodes
    uint32_t end = 0;
    int aspect = 0;            // aspectMode: 0 stretch, 1 pad, 2 crop
    std::optional<int> audio;  // the sound stream the title plays; none: the disc's own choice
    SubtitleShown subtitle;
    // Between to the frame (a range of chapters): 90 kHz from the title's start; -1: start and
    // end in whole seconds. The HMSF times above then hold the whole seconds they fall in.
    int64_t start90k = -1;
    int64_t end90k = -1;
};

}  // namespace quarn
