/*
 * Holds the process-wide encoding settings, fills them from a built-in row per edition and judges
 * whether they can give a video. LoadSettings runs the start-up sequence on the global record,
 * while the other functions work on whichever record they are given. UnusableVideo relies on
 * WritesSoundOnly to let a missing video codec pass when the record describes sound alone.
 */
#include "profiles/OutputSettings.h"

#include <array>
#include <cstddef>

#include "base/Edition.h"
#include "base/Settings.h"

namespace quarn {

OutputSettingsRecord OutputSettings;

namespace {

// Plain pointers and numbers keep the table constexpr; ApplyEditionDefaults copies the texts into
// the record's own strings.
struct EditionDefaults {
    const char* videoCodec;
    int width;
    int height;
    double frameRate;
    int videoBitrate;
    const char* audioCodec;
    double audioBitrate;
    int sampleRate;
    const char* format;
    const char* videoDescription;
    const char* audioDescription;
};

// Every row: aspect empty, 2 audio channels, volume 256. The description lines are fixed texts.
constexpr std::array<EditionDefaults, kEditionCount> kDefaults = {{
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
}};

}  // namespace

// Clears field by field instead of assigning a fresh record, which would also wipe applied and the
// two descriptions.
void ResetOutputSettings(OutputSettingsRecord& settings)
{
    settings.videoCodec.clear();
    settings.width = 0;
    settings.height = 0;
    settings.frameRate = 0.0;
    settings.videoBitrate = 0;
    settings.quality = 0;
    settings.squarePixels = false;
    settings.chapters = false;
    settings.aspect.clear();
    settings.audioChannels = 0;
    settings.audioCodec.clear();
    settings.audioBitrate = 0.0;
    settings.sampleRate = 0;
    settings.volume = 0;
    settings.format.clear();
}

void ApplyEditionDefaults(OutputSettingsRecord& settings, int edition)
{
    if (edition < 0 || edition >= kEditionCount) {
        return;
    }
    // The edition is the row number, so the order of kDefaults is part of its meaning; the range
    // check above keeps the index inside the table.
    const EditionDefaults& row = kDefaults[static_cast<std::size_t>(edition)];
    settings.videoCodec = row.videoCodec;
    settings.width = row.width;
    settings.height = row.height;
    settings.frameRate = row.frameRate;
    settings.videoBitrate = row.videoBitrate;
    settings.aspect.clear();
    settings.audioChannels = 2;
    settings.audioCodec = row.audioCodec;
    settings.audioBitrate = row.audioBitrate;
    settings.sampleRate = row.sampleRate;
    settings.volume = 256;
    settings.format = row.format;
    settings.videoDescription = row.videoDescription;
    settings.audioDescription = row.audioDescription;
}

// squarePixels counts as a picture setting because a full-height DVD choice leaves width and
// height at 0. A record with width 320 and no video codec gives false, and UnusableVideo then
// reports "no video codec".
bool WritesSoundOnly(const OutputSettingsRecord& settings)
{
    // A sound-only profile by design names a sound codec and no picture setting at all; one
    // with picture settings but no codec is damaged picture data.
    return settings.videoCodec.empty() && !settings.audioCodec.empty() && settings.width == 0 &&
           settings.height == 0 && settings.frameRate == 0.0 && settings.videoBitrate == 0 && settings.quality == 0 &&
           !settings.squarePixels;
}

// Returns the first problem found, in the order codec, frame rate, picture size.
std::string UnusableVideo(const OutputSettingsRecord& settings)
{
    if (WritesSoundOnly(settings)) return {};
    if (settings.videoCodec.empty()) return "no video codec";
    // Written as a negated range so that a NaN rate is refused too; 14.985 passes, 0.5 and 121 do
    // not.
    if (settings.frameRate != 0.0 && !(settings.frameRate >= 1.0 && settings.frameRate <= 120.0)) {
        return "a frame rate of " + std::to_string(settings.frameRate);
    }
    // Each side is checked by itself, so 0x480 passes with the width left open, while 8x480 is
    // refused for its width.
    auto bad = [](int pixels) { return pixels != 0 && (pixels < 16 || pixels > 4096); };
    if (bad(settings.width) || bad(settings.height)) {
        return "a picture of " + std::to_string(settings.width) + "x" + std::to_string(settings.height);
    }
    return {};
}

void LoadSettings()
{
    // The defaults go first, since applying them afterwards would overwrite the stored values.
    ApplyEditionDefaults(OutputSettings, editionIndex);
    LoadStoredSettings();
}

}  // namespace quarn
