// What each container takes, and what a job's choice of tracks comes to on a title: the plan
// from the disc's facts, the encoder's tracks reading back from their argument vector, and the
// timing a subpicture unit's commands give.

#include <optional>

#include <gtest/gtest.h>

#include "conversion/OutputPlan.h"
#include "conversion/TrackPlan.h"
#include "media/encoder/ContainerTable.h"
#include "media/encoder/EncoderJob.h"
#include "media/encoder/EncoderOptions.h"
#include "media/encoder/SubtitleCopier.h"

namespace quarn {
namespace {

TEST(ContainerTableTest, WhatEachContainerTakes)
{
    using enum KeptSound;
    struct Case {
        const char* name;
        const char* muxer;
        const char* extension;
        bool chapters, severalAudio, softSubtitles;
        KeptSound ac3, dts, mp2, lpcm;
        bool library;
    };
    const Case cases[] = {
        {"mkv", "matroska", "mkv", true, true, true, Copy, Copy, Copy, Flac, true},
        {"mp4", "mp4", "mp4", true, true, true, Copy, Encode, Encode, Encode, false},
        {"avi", "avi", "avi", false, false, false, Encode, Encode, Encode, Encode, false},
        {"psp", "psp", "mp4", false, false, false, Encode, Encode, Encode, Encode, false},
        {"wmv", "asf", "wmv", false, false, false, Encode, Encode, Encode, Encode, false},
        {"m4a", "ipod", "m4a", false, false, false, Encode, Encode, Encode, Encode, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ContainerRow* row = ContainerNamed(c.name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->muxer, c.muxer);
        EXPECT_EQ(MuxerNameFor(c.name), c.muxer) << "the encoder reads the same row";
        EXPECT_EQ(row->extension, c.extension);
        EXPECT_EQ(row->chapters, c.chapters);
        EXPECT_EQ(row->severalAudio, c.severalAudio);
        EXPECT_EQ(row->softSubtitles, c.softSubtitles);
        EXPECT_EQ(row->ac3, c.ac3);
        EXPECT_EQ(row->dts, c.dts);
        EXPECT_EQ(row->mp2, c.mp2);
        EXPECT_EQ(row->lpcm, c.lpcm);
        EXPECT_EQ(row->libraryFiles, c.library);
    }
    EXPECT_EQ(ContainerNamed("ogm"), nullptr);
    EXPECT_EQ(MuxerNameFor("ogg"), "ogg") << "a format the table lacks is FFmpeg's own name";
    // A row every container the profiles name.
    for (const char* format : {"avi", "mp4", "mkv", "psp", "3gp", "asf", "flv", "m4a", "amr", "wma"}) {
        EXPECT_NE(ContainerNamed(format), nullptr) << format;
    }
}

// A title like the discs': AC-3 English (the stream the disc plays), MPEG French, an LPCM
// German stream the packets do not carry; English and a forced French subtitle stream.
struct Title {
    DvdTitleFacts facts;
    DvdTitleSetFacts set;
    Title()
    {
        set.audio = {{DVD_AudioFormat_AC3, 48000, 16, 6, ('e' << 8) | 'n', true, 1},
                     {DVD_AudioFormat_MPEG1, 48000, 16, 2, ('f' << 8) | 'r', true, 3},
                     {DVD_AudioFormat_LPCM, 96000, 24, 2, ('d' << 8) | 'e', true, 1}};
        set.subpictures = {{('e' << 8) | 'n', false, 1}, {('f' << 8) | 'r', true, 9}};
        facts.audioStreams = {0, 1, 2};
        facts.audioPhysical[0] = 0, facts.audioPhysical[1] = 0, facts.audioPhysical[2] = 0;
        facts.audioCarried[0] = facts.audioCarried[1] = true;
        facts.subpictureStreams = {0, 1};
        facts.subpicturePhysical[0] = 0, facts.subpicturePhysical[1] = 1;
        for (uint32_t& c : facts.palette) c = 0x00eb8080;  // white
    }
};

ConversionJob JobOf(const char* format)
{
    ConversionJob job;
    job.output.format = format;
    job.output.chapters = true;
    job.output.audioCodec = "libfaac";
    job.output.audioChannels = 2;
    job.output.audioBitrate = 160;
    return job;
}

TEST(TrackPlanTest, AnMkvKeepsEveryCarriedTrackAndSaysWhatEachIs)
{
    const Title t;
    const ConversionJob job = JobOf("mkv");
    const TrackPlan plan = PlanTracks(job, t.facts, t.set, 1, WrittenContainer(job));
    ASSERT_EQ(plan.problem, "");
    EXPECT_FALSE(plan.encodeSound) << "every sound track kept as it is";
    EXPECT_EQ(plan.choice.subtitle, SubtitleShown::None()) << "nothing burned in that was not asked for";
    ASSERT_EQ(plan.tracks.size(), 4u) << "the LPCM stream no packet carries is left out";
    EXPECT_EQ(plan.tracks[0].codec, "ac3");
    EXPECT_EQ(plan.tracks[0].writtenAs, "copy");
    EXPECT_EQ(plan.tracks[0].language, "eng");
    EXPECT_EQ(plan.tracks[0].title, "English — AC-3 5.1");
    EXPECT_FALSE(plan.tracks[0].isDefault);
    EXPECT_EQ(plan.tracks[1].codec, "mp2");
    EXPECT_EQ(plan.tracks[1].language, "fre");
    EXPECT_EQ(plan.tracks[1].title, "French — Commentary (MPEG 2.0)");
    EXPECT_TRUE(plan.tracks[1].isDefault) << "the stream the disc plays";
    EXPECT_EQ(plan.tracks[2].kind, EncoderTrack::kSubtitle);
    EXPECT_EQ(plan.tracks[2].height, 480);
    ASSERT_EQ(plan.tracks[2].palette.size(), 16u);
    EXPECT_EQ(plan.tracks[2].palette[0], 0xffffffu);
    EXPECT_FALSE(plan.tracks[2].forced);
    EXPECT_EQ(plan.tracks[3].title, "French — Forced");
    EXPECT_TRUE(plan.tracks[3].forced && plan.tracks[3].isDefault);
    ASSERT_EQ(plan.tapped.size(), 4u);
    EXPECT_EQ(plan.tapped[1].kind, TappedStream::kAudio);
    EXPECT_EQ(plan.tapped[1].logical, 1);
    EXPECT_EQ(plan.tapped[3].kind, TappedStream::kSubpicture);
    EXPECT_EQ(plan.tapped[3].track, 3);
    const TrackCounts counts = CountTracks(plan);
    EXPECT_EQ(counts.sound, 2);
    EXPECT_EQ(counts.asOnDisc, 2);
    EXPECT_EQ(counts.subtitles, 2);
}

// A copy of the disc: the picture first, as the disc holds it; every sound track kept (LPCM as
// PCM at its own sample size); a subtitle asked to be drawn in kept as a track, the default;
// nothing it would have to encode, and no container but MKV.
TEST(TrackPlanTest, ACopyKeepsThePictureAndEveryStreamAsTheyAre)
{
    Title t;
    t.facts.audioCarried[2] = true;
    t.set.video = {30, 16, 9, 720, 480};
    ConversionJob job = JobOf("mkv");
    job.output.videoCodec = kCopyCodec;
    job.choice.subtitle = SubtitleShown::Of(0);
    const TrackPlan plan = PlanTracks(job, t.facts, t.set, 0, ContainerNamed("mkv"));
    ASSERT_EQ(plan.problem, "");
    EXPECT_TRUE(plan.copy);
    EXPECT_FALSE(plan.encodeSound);
    ASSERT_EQ(plan.tracks.size(), 6u);
    EXPECT_EQ(plan.tracks[0].kind, EncoderTrack::kVideo);
    EXPECT_EQ(plan.tracks[0].codec, "mpeg2video");
    EXPECT_EQ(plan.tracks[0].width, 720);
    EXPECT_EQ(plan.tracks[0].aspectX, 16);
    EXPECT_EQ(plan.tapped[0].kind, TappedStream::kVideo);
    EXPECT_EQ(plan.tracks[1].writtenAs, "copy");
    EXPECT_TRUE(plan.tracks[1].isDefault) << "the stream the disc plays";
    EXPECT_EQ(plan.tracks[3].writtenAs, "pcm_s24le") << "24-bit LPCM";
    EXPECT_EQ(plan.tracks[4].kind, EncoderTrack::kSubtitle);
    EXPECT_TRUE(plan.tracks[4].isDefault) << "the subtitle chosen to show";
    EXPECT_EQ(plan.choice.subtitle, SubtitleShown::None()) << "nothing drawn into the picture";
    EXPECT_EQ(CountTracks(plan).sound, 3) << "the picture is no sound track";
    ConversionJob stereo = job;
    stereo.tracks.audio = std::vector<AudioTrack>{{0, SoundHandling::Keep}, {0, SoundHandling::Encode}};
    EXPECT_NE(PlanTracks(stereo, t.facts, t.set, 0, ContainerNamed("mkv")).problem.find("encodes no sound"), std::string::npos);
    EXPECT_NE(PlanTracks(job, t.facts, t.set, 0, ContainerNamed("mp4")).problem.find("MKV"), std::string::npos);
}

// The container decides what a kept stream becomes; one stream at most is encoded, one
// subtitle burned in; what a file cannot hold is said.
TEST(TrackPlanTest, ChoicesAndWhatEachContainerMakesOfThem)
{
    const Title t;
    struct Case {
        const char* format;
        std::vector<AudioTrack> audio;
        std::vector<SubtitleTrack> subtitles;
        const char* problem;     // "" when it plans
        bool encodeSound;
        std::optional<int> audioChoice;  // the stream the graph plays for the encoder
        SubtitleShown burned;    // the subtitle burned in
        std::vector<std::string> written;  // each track: "codec/as"
    };
    const auto keep = SoundHandling::Keep;
    const auto encode = SoundHandling::Encode;
    const Case cases[] = {
        {"mp4", {{0, keep}, {1, keep}}, {}, "", true, 1, {}, {"ac3/copy"}},  // MP4 copies AC-3, encodes MPEG
        {"mp4", {{0, keep}, {0, encode}}, {}, "", true, 0, {}, {"ac3/copy"}},  // a 5.1 copy beside stereo AAC
        {"mkv", {{1, encode}}, {{0, SubtitleHandling::Burn}}, "", true, 1, SubtitleShown::Of(0), {}},
        {"mkv", {{0, keep}}, {{1, SubtitleHandling::Soft, true}}, "", false, std::nullopt, SubtitleShown::None(), {"ac3/copy", "dvd_subtitle/copy"}},
        {"mp4", {}, {{0, SubtitleHandling::Soft}}, "", true, std::nullopt, SubtitleShown::None(), {"dvd_subtitle/copy"}},  // soft: nothing burned
        // The graph encodes the first; the others are encoded from their packets with the profile's codec.
        {"mp4", {{0, encode}, {1, encode}}, {}, "", true, 0, {}, {"mp2/aac"}},
        {"mp4", {{0, keep}, {1, keep}, {2, keep}}, {}, "", true, 1, {}, {"ac3/copy", "pcm_dvd/aac"}},
        {"avi", {{0, keep}, {1, keep}}, {}, "holds one sound track", true, 0, {}, {}},
        {"avi", {}, {{0, SubtitleHandling::Soft}}, "holds no subtitle tracks", true, 0, {}, {}},
        {"mkv", {}, {{0, SubtitleHandling::Burn}, {1, SubtitleHandling::Burn}}, "only one subtitle stream", true, 0, {}, {}},
        {"mkv", {{5, keep}}, {}, "no sound stream 5", true, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.problem);
        ConversionJob job = JobOf(c.format);
        if (!c.audio.empty()) job.tracks.audio = c.audio;  // none listed: the profile's own
        if (!c.subtitles.empty()) job.tracks.subtitles = c.subtitles;
        const TrackPlan plan = PlanTracks(job, t.facts, t.set, 0, ContainerNamed(c.format));
        if (*c.problem) {
            EXPECT_NE(plan.problem.find(c.problem), std::string::npos) << plan.problem;
            continue;
        }
        ASSERT_EQ(plan.problem, "");
        EXPECT_EQ(plan.encodeSound, c.encodeSound);
        if (c.encodeSound) {
            EXPECT_EQ(plan.choice.audio, c.audioChoice);
        }
        EXPECT_EQ(plan.choice.subtitle, c.burned);
        std::vector<std::string> written;
        for (const EncoderTrack& track : plan.tracks) written.push_back(track.codec + "/" + track.writtenAs);
        EXPECT_EQ(written, c.written);
    }
    // A device's file without a list of tracks: as before, the one stream encoded.
    ConversionJob device = JobOf("avi");
    device.output.chapters = false;
    device.choice.audio = 1;
    const TrackPlan plan = PlanTracks(device, t.facts, t.set, 0, WrittenContainer(device));
    EXPECT_EQ(plan.problem, "");
    EXPECT_TRUE(plan.encodeSound && plan.tracks.empty());
    EXPECT_EQ(plan.choice.audio, 1);
    EXPECT_EQ(plan.soundLanguage, "fre");
}

TEST(TrackPlanTest, EncoderTracksReadBackFromTheArgumentVector)
{
    EncoderOptions o;
    o.input = "ffencoder";
    o.output = "/tmp/x.mkv";
    o.audioLanguage = "eng";
    o.audioTitle = "English";
    EncoderTrack sound;
    sound.codec = "pcm_dvd";
    sound.writtenAs = "flac";
    sound.sampleRate = 96000;
    sound.channels = 2;
    sound.bits = 24;
    sound.language = "ger";
    sound.title = "German — LPCM 2.0; with a = and ;";
    sound.isDefault = true;
    EncoderTrack subtitles;
    subtitles.kind = EncoderTrack::kSubtitle;
    subtitles.codec = "dvd_subtitle";
    subtitles.width = 720;
    subtitles.height = 576;
    subtitles.palette = std::vector<uint32_t>(16, 0x10ff80);
    subtitles.forced = subtitles.forcedOnly = true;
    o.tracks = {sound, subtitles};
    std::vector<std::string> vector = FormatEncoderOptions(o);
    std::vector<const char*> argv{nullptr};
    for (const std::string& element : vector) argv.push_back(element.c_str());
    EncoderOptions read;
    std::string error;
    ASSERT_TRUE(ParseEncoderOptions(static_cast<int>(argv.size()), argv.data(), read, error)) << error;
    EXPECT_EQ(read.tracks, o.tracks);
    EXPECT_EQ(read.audioLanguage, "eng");
    EXPECT_EQ(read.audioTitle, "English");
    for (const char* bad : {"kind=menu;codec=x;title=", "kind=audio;title=no codec", "kind=subtitle;codec=dvd_subtitle;palette=ffffff;title="}) {
        const char* args[] = {nullptr, "-i", "ffencoder", "-track", bad, "/tmp/x.mkv"};
        EXPECT_FALSE(ParseEncoderOptions(6, args, read, error)) << bad;
    }
}

// A subpicture unit: its control sequences say when it shows, when it goes and whether it is forced.
TEST(TrackPlanTest, SubpictureUnitsSayWhenTheyShowAndGo)
{
    // size, offset of the commands; two bytes of picture; then: at 0 start (forced), at 350 stop.
    const uint8_t unit[] = {0x00, 0x14, 0x00, 0x06, 0xAA, 0xBB,
                            0x00, 0x00, 0x00, 0x0E, 0x00, 0x01, 0xFF, 0x00,
                            0x01, 0x5E, 0x00, 0x0E, 0x02, 0xFF};
    SubpictureTiming timing = ReadSubpictureTiming(unit, sizeof unit);
    EXPECT_TRUE(timing.valid);
    EXPECT_EQ(timing.show100ns, 0);
    EXPECT_EQ(timing.hide100ns, 350LL * 1024 * 1000 / 9);
    EXPECT_TRUE(timing.forced);
    // Without its stop it shows until the next one; garbage in the commands gives no timing.
    const uint8_t open[] = {0x00, 0x0C, 0x00, 0x04, 0x00, 0x05, 0x00, 0x04, 0x01, 0xFF, 0x00, 0x00};
    timing = ReadSubpictureTiming(open, sizeof open);
    EXPECT_TRUE(timing.valid && !timing.forced);
    EXPECT_EQ(timing.show100ns, 5LL * 1024 * 1000 / 9);
    EXPECT_EQ(timing.hide100ns, -1);
    const uint8_t garbage[] = {0x00, 0x08, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x42};
    EXPECT_FALSE(ReadSubpictureTiming(garbage, sizeof garbage).valid);
    EXPECT_EQ(VobSubHeader(720, 480, std::vector<uint32_t>(16, 0x102030)).substr(0, 30), "size: 720x480\npalette: 102030,");
}

}  // namespace
}  // namespace quarn
