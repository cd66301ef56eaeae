#pragma once

// Which of a title's sound and subtitle streams a job writes, and how: the job's lists, typed.

#include <optional>
#include <vector>

namespace quarn {

// How a sound stream is written.
enum class SoundHandling {
    Encode,  // decoded and encoded with the profile's codec, bit rate and mix-down
    Keep,    // as it is (copied where the container takes it: see the container table)
};

struct AudioTrack {
    int stream = 0;  // the title's logical stream, from 0
    SoundHandling how = SoundHandling::Keep;
    bool operator==(const AudioTrack&) const = default;
};

// How a subtitle stream is written.
enum class SubtitleHandling {
    Burn,  // drawn into the picture (one at most)
    Soft,  // a track of its own (VobSub) that a player turns on and off
};

struct SubtitleTrack {
    int stream = 0;  // the title's logical stream, from 0
    SubtitleHandling how = SubtitleHandling::Soft;
    bool forcedOnly = false;  // only the cues the disc marks as forced
    bool operator==(const SubtitleTrack&) const = default;
};

// A job's choice of streams. A list left unset is the profile's: a container for media
// libraries keeps every track of the title (sound as it is, subtitles soft), the others encode
// the one sound stream the range choice plays and burn in its subtitle.
struct TrackChoice {
    std::optional<std::vector<AudioTrack>> audio;
    std::optional<std::vector<SubtitleTrack>> subtitles;
};

}  // namespace quarn
