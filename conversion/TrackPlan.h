#pragma once

// What a job's track choice comes to on one title in one container: which sound stream the
// graph plays for the encoder and which subtitle it burns in, the tracks written from the
// disc's packets (with what each says of itself) and the streams the reader hands over for
// them. Worked out once, before a run starts, from the job and the disc's facts.

#include <string>
#include <vector>

#include "conversion/ConversionJob.h"
#include "media/encoder/ContainerTable.h"
#include "media/encoder/EncoderOptions.h"
#include "media/graph/DvdDisc.h"
#include "media/graph/IPacketFeed.h"

namespace quarn {

struct TrackPlan {
    RangeChoice choice;                // the streams the graph plays: the sound encoded, the subtitle burned
    bool copy = false;                 // every stream as the disc holds it, the picture first; nothing decoded
    bool encodeSound = true;           // the graph's sound goes to the encoder
    std::string soundLanguage;         // of that sound (ISO 639-2; "" unsaid)
    std::string soundTitle;
    bool soundDefault = true;          // beside kept tracks, the encoded sound is the one a player starts with
    std::vector<EncoderTrack> tracks;  // written from the disc's packets
    std::vector<TappedStream> tapped;  // the streams of those tracks, by track
    std::string problem;               // why the choice cannot be written ("" when it can)
};

// What a plan writes, counted: every sound track, those as the disc holds them (copied, or
// lossless), and the subtitle tracks.
struct TrackCounts {
    int sound = 0;
    int asOnDisc = 0;
    int subtitles = 0;
};
TrackCounts CountTracks(const TrackPlan& plan);

// playingAudio: the sound stream the disc plays now (its pre-commands' choice). container: the
// file's row (nullptr: a device format).
TrackPlan PlanTracks(const ConversionJob& job, const DvdTitleFacts& title, const DvdTitleSetFacts& set, int playingAudio,
                     const ContainerRow* container);

// A DVD's two-letter language code (first letter in the high byte) as ISO 639-2 ("eng"); "" for none.
std::string LanguageCode639_2(uint16_t code);
// A stream's title as players list it: "English — AC-3 5.1", "French — Commentary (MPEG 2.0)",
// "English — Forced".
std::string SoundTitle(const DVD_AudioAttributes& attributes);
std::string SubtitleTitle(const DVD_SubpictureAttributes& attributes, bool forcedOnly);
// The subpictures' palette (0x00YYCrCb, as the disc holds it) as 0xRRGGBB.
std::vector<uint32_t> PaletteRgb(const uint32_t (&palette)[16]);

}  // namespace quarn
