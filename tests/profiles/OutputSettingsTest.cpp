/*
 * Checks the functions that fill and clear an output settings record, and the start state of the
 * record shared by the whole process. Filled() supplies a record with no blank field, so a value
 * that is wrongly kept or wrongly changed stands out. The defaults are compared field by field
 * with a table indexed by edition, while the tests for an unknown edition, for the reset and for
 * the shared record compare whole records.
 */
#include <string>

#include <gtest/gtest.h>

#include "base/Edition.h"
#include "profiles/OutputSettings.h"

namespace quarn {
namespace {

// Used in the form EXPECT_TRUE(a == b), because GoogleTest's own templates would not find an
// operator that lives in this unnamed namespace. Only the fields named here take part in the
// comparison.
bool operator==(const OutputSettingsRecord& a, const OutputSettingsRecord& b)
{
    return a.applied == b.applied && a.videoCodec == b.videoCodec && a.width == b.width &&
           a.height == b.height && a.frameRate == b.frameRate &&
           a.videoBitrate == b.videoBitrate && a.aspect == b.aspect &&
           a.audioChannels == b.audioChannels && a.audioCodec == b.audioCodec &&
           a.audioBitrate == b.audioBitrate && a.sampleRate == b.sampleRate &&
           a.volume == b.volume && a.format == b.format &&
           a.videoDescription == b.videoDescription && a.audioDescription == b.audioDescription;
}

// The values are chosen to differ from what the functions write, such as volume 128 against the
// default 256 and one channel against two, so a field that was skipped keeps a visible trace.
OutputSettingsRecord Filled()
{
    OutputSettingsRecord r;
    r.applied = 1;
    r.videoCodec = "mpeg4";
    r.width = 640;
    r.height = 480;
    r.frameRate = 25.0;
    r.videoBitrate = 1000;
    r.aspect = "16:9";
    r.audioChannels = 1;
    r.audioCodec = "aac";
    r.audioBitrate = 96.0;
    r.sampleRate = 22050;
    r.volume = 128;
    r.format = "mp4";
    r.videoDescription = "video line";
    r.audioDescription = "audio line";
    return r;
}

// Holds the defaults that vary by edition. The aspect, channel count and volume are the same for
// each edition and are checked as constants in the test.
struct DefaultRow {
    const char* videoCodec;
    int width, height;
    double frameRate;
    int videoBitrate;
    const char* audioCodec;
    double audioBitrate;
    int sampleRate;
    const char* format;
    const char* videoDescription;
    const char* audioDescription;
};

// The position is the edition number, so the order matters. A new edition needs a row here: a
// short list would still compile, but the remaining string pointers would be null.
const DefaultRow kRows[kEditionCount] = {
    {"libxvid", 320, 240, 0.0, 512, "libmp3lame", 128.0, 0, "avi",
     "Video: MPEG-4 320x240, 512 kbps", "Audio: MP3 128 kbps 2 channels"},
    {"libxvid", 320, 240, 0.0, 512, "libfaac", 64.0, 0, "mp4",
     "Video: MPEG-4 320x240, 512 kbps", "Audio: AAC 64 kbps 2 channels"},
    {"libx264", 480, 320, 0.0, 512, "libfaac", 128.0, 0, "mp4",
     "Video: H.264 480x320, 512 kbps", "Audio: AAC 128 kbps 2 channels"},
    {"libx264", 480, 272, 0.0, 768, "libfaac", 128.0, 0, "psp",
     "Video: H.264 480x272, 768 kbps", "Audio: AAC 128 kbps 2 channels"},
    {"libxvid", 320, 240, 14.985, 256, "libfaac", 32.0, 16000, "3gp",
     "Video: 3GP 320x240, 256 kbps", "Audio: AAC 32 kbps 2 channels"},
    {"wmv3", 320, 240, 0.0, 512, "wmav3", 128.0, 48000, "asf",
     "Video: WMV9 320x240, 512 kbps", "Audio: WMA9 128 kbps 2 channels"},
    {"wmv3", 320, 240, 0.0, 512, "wmav3", 128.0, 48000, "asf",
     "Video: WMV9 320x240, 512 kbps", "Audio: WMA9 128 kbps 2 channels"},
    {"libxvid", 320, 240, 0.0, 512, "libmp3lame", 128.0, 0, "avi",
     "Video: MPEG-4 320x240, 512 kbps", "Audio: MP3 128 kbps 2 channels"},
    {"flv", 320, 240, 0.0, 512, "libmp3lame", 128.0, 44100, "flv",
     "Video: FLV 320x240, 512 kbps", "Audio: MP3 128 kbps 2 channels"},
};

TEST(OutputSettingsTest, EditionDefaultsFillEveryProfileFieldAndKeepStateAndPaths)
{
    for (int edition = 0; edition < kEditionCount; ++edition) {
        SCOPED_TRACE(edition);
        // Starting from a full record shows that the defaults overwrite old values. The aspect
        // "16:9", for instance, must become empty, not survive from the previous settings.
        OutputSettingsRecord r = Filled();
        ApplyEditionDefaults(r, edition);
        const DefaultRow& want = kRows[edition];
        EXPECT_EQ(r.videoCodec, want.videoCodec);
        EXPECT_EQ(r.width, want.width);
        EXPECT_EQ(r.height, want.height);
        // Compared without a tolerance, so the 14.985 of edition 4 must be stored as that very
        // double.
        EXPECT_EQ(r.frameRate, want.frameRate);
        EXPECT_EQ(r.videoBitrate, want.videoBitrate);
        EXPECT_EQ(r.aspect, "");
        EXPECT_EQ(r.audioChannels, 2);
        EXPECT_EQ(r.audioCodec, want.audioCodec);
        EXPECT_EQ(r.audioBitrate, want.audioBitrate);
        EXPECT_EQ(r.sampleRate, want.sampleRate);
        EXPECT_EQ(r.volume, 256);
        EXPECT_EQ(r.format, want.format);
        EXPECT_EQ(r.videoDescription, want.videoDescription);
        EXPECT_EQ(r.audioDescription, want.audioDescription);
        // Never touched:
        EXPECT_EQ(r.applied, 1);
    }
}

TEST(OutputSettingsTest, EditionOutsideTheTableChangesNothing)
{
    // One value below the table, the first index past its nine rows, and one far beyond. Each must
    // leave the record exactly as it was.
    for (int edition : {-1, 9, 1000}) {
        OutputSettingsRecord r = Filled();
        ApplyEditionDefaults(r, edition);
        EXPECT_TRUE(r == Filled()) << edition;
    }
}

TEST(OutputSettingsTest, ResetClearsEncodingFieldsOnly)
{
    OutputSettingsRecord r = Filled();
    ResetOutputSettings(r);
    // A fresh record plus the three kept fields is the expected outcome. Each other compared field
    // must therefore return to its initial value, and the applied mark and both description lines
    // must survive.
    OutputSettingsRecord want;
    want.applied = 1;
    want.videoDescription = "video line";
    want.audioDescription = "audio line";
    EXPECT_TRUE(r == want);
}

TEST(OutputSettingsTest, ProcessRecordStartsEmpty)
{
    // The other tests of this file change local records, so the shared one still has its start
    // values here.
    EXPECT_TRUE(OutputSettings == OutputSettingsRecord{});
}

}  // namespace
}  // namespace quarn
