#pragma once

// How the next conversion encodes. A field holding its "not set" value (0, 0.0 or empty) leaves
// the matter to the source or the encoder: the argument builder passes an option only for a set
// field. Written on the GUI thread only; the conversion worker reads it while a run is going, and
// the output settings dialog is never opened during a run, so no lock guards it.

#include <string>

namespace quarn {

struct OutputSettingsRecord {
    int applied = 0;               // 1 once the output settings dialog was confirmed; never cleared
    std::string videoCodec;        // encoder codec name, e.g. "libx264"; empty: no video stream
    int width = 0;                 // output frame width, pixels
    int height = 0;                // output frame height, pixels
    double frameRate = 0.0;        // frames per second
    int videoBitrate = 0;          // kbit/s
    int quality = 0;               // constant quality (the encoder's CRF) instead of a bitrate; 0: none
    bool squarePixels = false;     // the DVD's full height in square pixels at its display aspect
    bool chapters = false;         // the title's chapters as chapter marks, its names as metadata
    std::string aspect;            // display aspect ratio, e.g. "4:3"
    int audioChannels = 0;         // count
    std::string audioCodec;        // encoder codec name
    double audioBitrate = 0.0;     // kbit/s
    int sampleRate = 0;            // Hz
    int volume = 0;                // 1/256 of the source level: 256 = unchanged
    std::string format;            // output container, e.g. "mp4"
    std::string videoDescription;  // one-line video summary shown by the main window
    std::string audioDescription;  // one-line audio summary shown by the main window
};

// The disc's streams as they are: the copy profile's video codec, which no encoder has.
inline constexpr const char* kCopyCodec = "copy";
inline bool IsCopy(const OutputSettingsRecord& settings) { return settings.videoCodec == kCopyCodec; }

// The one record of the process.
extern OutputSettingsRecord OutputSettings;

// Clears the codec, size, rate and container fields to "not set"; leaves applied and the
// descriptions alone.
void ResetOutputSettings(OutputSettingsRecord& settings);

// Overwrites the codec, size, rate, aspect, channel, volume and container fields and the two
// descriptions with the built-in default profile of the edition. An index outside 0..8 changes
// nothing; applied is never touched.
void ApplyEditionDefaults(OutputSettingsRecord& settings, int edition);

// Settings of a profile that writes sound alone by design (M4A, AMR, MP3, WMA): a sound codec
// and no picture setting.
bool WritesSoundOnly(const OutputSettingsRecord& settings);

// Why settings cannot give a playable video ("" when they can, or when they write sound alone
// by design): no video codec, a frame rate or picture size outside what any device plays (0
// leaves them to the source).
std::string UnusableVideo(const OutputSettingsRecord& settings);

// A program's start: the edition's default output settings, then the stored settings.
void LoadSettings();

}  // namespace quarn
