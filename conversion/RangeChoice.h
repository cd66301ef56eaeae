#pragma once

// What the user chose for a run before it starts: the range, how the picture is fitted, and the
// audio and subtitle streams. The range dialog fills one; the converter builds one from its
// options.

#include <cstdint>

namespace quarn {

struct RangeChoice {
    int mode = 0;              // recordMode: 0 from the current position to the end, 1 a range,
                               // 2 the whole title from its start (not stored as recordMode)
    uint32_t start = 0;        // mode 1: HMSF timecodes
    uint32_t end = 0;
    int aspect = 0;            // aspectMode: 0 stretch, 1 pad, 2 crop
    int audio = -1;            // audio stream, -1: leave as it is
    int subtitle = -2;         // subpicture stream, -1: off, -2: leave as it is
    // mode 1 to the frame (a range of chapters): 90 kHz from the title's start; -1: start and
    // end in whole seconds. The HMSF times above then hold the whole seconds they fall in.
    int64_t start90k = -1;
    int64_t end90k = -1;
};

}  // namespace quarn
