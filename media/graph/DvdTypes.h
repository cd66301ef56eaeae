#pragma once

// Result codes, event codes and the DVD navigator's values, with their published numbers, as the
// playback core uses them with our decoder graph.

#include <cstdint>

namespace quarn {

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT VFW_E_DVD_OPERATION_INHIBITED = static_cast<HRESULT>(0x80040276u);
inline constexpr HRESULT VFW_E_DVD_INVALIDDOMAIN = static_cast<HRESULT>(0x80040277u);
inline constexpr HRESULT VFW_E_DVD_NO_BUTTON = static_cast<HRESULT>(0x80040278u);

inline bool Succeeded(HRESULT result) { return result >= 0; }

// Graph events.
inline constexpr int32_t EC_COMPLETE = 0x01;
inline constexpr int32_t EC_STEP_COMPLETE = 0x24;
inline constexpr int32_t EC_DVD_DOMAIN_CHANGE = 0x101;
inline constexpr int32_t EC_DVD_TITLE_CHANGE = 0x102;
inline constexpr int32_t EC_DVD_CHAPTER_START = 0x103;
inline constexpr int32_t EC_DVD_AUDIO_STREAM_CHANGE = 0x104;
inline constexpr int32_t EC_DVD_SUBPICTURE_STREAM_CHANGE = 0x105;
inline constexpr int32_t EC_DVD_ANGLE_CHANGE = 0x106;
inline constexpr int32_t EC_DVD_BUTTON_CHANGE = 0x107;
inline constexpr int32_t EC_DVD_VALID_UOPS_CHANGE = 0x108;
inline constexpr int32_t EC_DVD_STILL_ON = 0x109;
inline constexpr int32_t EC_DVD_STILL_OFF = 0x10a;
inline constexpr int32_t EC_DVD_CURRENT_TIME = 0x10b;
inline constexpr int32_t EC_DVD_ERROR = 0x10c;
inline constexpr int32_t EC_DVD_WARNING = 0x10d;
inline constexpr int32_t EC_DVD_NO_FP_PGC = 0x10f;
inline constexpr int32_t EC_DVD_PLAYBACK_RATE_CHANGE = 0x110;
inline constexpr int32_t EC_DVD_PARENTAL_LEVEL_CHANGE = 0x111;
inline constexpr int32_t EC_DVD_PLAYBACK_STOPPED = 0x112;
inline constexpr int32_t EC_DVD_ANGLES_AVAILABLE = 0x113;
inline constexpr int32_t EC_DVD_CURRENT_HMSF_TIME = 0x11a;

// Domains.
enum DVD_DOMAIN : int32_t {
    DVD_DOMAIN_FirstPlay = 1,
    DVD_DOMAIN_VideoManagerMenu = 2,
    DVD_DOMAIN_VideoTitleSetMenu = 3,
    DVD_DOMAIN_Title = 4,
    DVD_DOMAIN_Stop = 5,
};

enum DVD_MENU_ID : int32_t {
    DVD_MENU_Title = 2,
    DVD_MENU_Root = 3,
    DVD_MENU_Subpicture = 4,
    DVD_MENU_Audio = 5,
    DVD_MENU_Angle = 6,
    DVD_MENU_Chapter = 7,
};

enum DVD_OPTION_FLAG : int32_t {
    DVD_ResetOnStop = 1,
    DVD_NotifyParentalLevelChange = 2,
    DVD_HMSF_TimeCodeEvents = 3,
};

// What the graph does with interlaced and telecined pictures: combed frames found and mended
// (the default), every frame deinterlaced, or every frame left as decoded.
enum DVD_DEINTERLACE : int32_t {
    DVD_Deinterlace_Auto = 0,
    DVD_Deinterlace_On = 1,
    DVD_Deinterlace_Off = 2,
};

enum DVD_CMD_FLAGS : uint32_t {
    DVD_CMD_FLAG_None = 0,
    DVD_CMD_FLAG_Flush = 1,
    DVD_CMD_FLAG_SendEvents = 2,
    DVD_CMD_FLAG_Block = 4,
};

enum DVD_RELATIVE_BUTTON : int32_t {
    DVD_Relative_Upper = 1,
    DVD_Relative_Lower = 2,
    DVD_Relative_Left = 3,
    DVD_Relative_Right = 4,
};

enum DVD_ERROR : int32_t {
    DVD_ERROR_Unexpected = 1,
    DVD_ERROR_CopyProtectFail = 2,
    DVD_ERROR_InvalidDVD1_0Disc = 3,
    DVD_ERROR_InvalidDiscRegion = 4,
    DVD_ERROR_LowParentalLevel = 5,
};

enum DVD_WARNING : int32_t {
    DVD_WARNING_Open = 4,
    DVD_WARNING_Seek = 5,
    DVD_WARNING_Read = 6,
};

enum DVD_AUDIO_FORMAT : int32_t {
    DVD_AudioFormat_AC3 = 0,
    DVD_AudioFormat_MPEG1 = 1,
    DVD_AudioFormat_MPEG1_DRC = 2,
    DVD_AudioFormat_MPEG2 = 3,
    DVD_AudioFormat_MPEG2_DRC = 4,
    DVD_AudioFormat_LPCM = 5,
    DVD_AudioFormat_DTS = 6,
    DVD_AudioFormat_SDDS = 7,
    DVD_AudioFormat_Other = 8,
};

inline constexpr uint32_t DVD_STREAM_DATA_CURRENT = 0x800;

// The short name a format is shown by ("AC3", "MPEG1", "PCM", ...); empty for other formats.
inline const char* AudioFormatName(DVD_AUDIO_FORMAT format)
{
    switch (format) {
    case DVD_AudioFormat_AC3: return "AC3";
    case DVD_AudioFormat_MPEG1:
    case DVD_AudioFormat_MPEG1_DRC: return "MPEG1";
    case DVD_AudioFormat_MPEG2:
    case DVD_AudioFormat_MPEG2_DRC: return "MPEG2";
    case DVD_AudioFormat_LPCM: return "PCM";
    case DVD_AudioFormat_DTS: return "DTS";
    case DVD_AudioFormat_SDDS: return "SDDS";
    default: return "";
    }
}

// Hours, minutes, seconds, frames; as one 32-bit value the hours are the lowest byte.
struct DVD_HMSF_TIMECODE {
    uint8_t bHours;
    uint8_t bMinutes;
    uint8_t bSeconds;
    uint8_t bFrames;
};

inline uint32_t PackHmsf(const DVD_HMSF_TIMECODE& t)
{
    return t.bHours | (t.bMinutes << 8) | (t.bSeconds << 16) | (static_cast<uint32_t>(t.bFrames) << 24);
}

inline uint32_t PackHmsf(int hours, int minutes, int seconds, int frames)
{
    return PackHmsf({static_cast<uint8_t>(hours), static_cast<uint8_t>(minutes), static_cast<uint8_t>(seconds),
                     static_cast<uint8_t>(frames)});
}

inline DVD_HMSF_TIMECODE UnpackHmsf(uint32_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// The whole seconds of a timecode (the frame byte dropped).
inline int32_t HmsfSeconds(uint32_t v)
{
    const DVD_HMSF_TIMECODE t = UnpackHmsf(v);
    return t.bHours * 3600 + t.bMinutes * 60 + t.bSeconds;
}

enum DVD_TIMECODE_FLAGS : uint32_t {
    DVD_TC_FLAG_25fps = 1,
    DVD_TC_FLAG_30fps = 2,
};

// A time in 90 kHz units as hours, minutes, seconds and frames (fps: 25 or 30).
inline DVD_HMSF_TIMECODE HmsfOf90k(int64_t time90k, int fps)
{
    const int64_t t = time90k < 0 ? 0 : time90k;
    const int64_t second = t / 90000;
    return {static_cast<uint8_t>(second / 3600), static_cast<uint8_t>(second / 60 % 60), static_cast<uint8_t>(second % 60),
            static_cast<uint8_t>(t % 90000 * fps / 90000)};
}

struct DVD_VideoAttributes {
    uint32_t ulFrameRate;        // 25 or 30 (Hz)
    uint32_t ulAspectX;
    uint32_t ulAspectY;
    uint32_t ulSourceResolutionX;
    uint32_t ulSourceResolutionY;
};

struct DVD_AudioAttributes {
    DVD_AUDIO_FORMAT AudioFormat;
    uint32_t dwFrequency;
    uint8_t bQuantization;
    uint8_t bNumberOfChannels;
    uint16_t Language;  // two-letter code, first letter in the high byte; 0 when none
    // The title's packets carry the stream (a program chain may declare one that none do).
    bool present = true;
    // What the stream is for: 0 unsaid, 1 normal, 2 for the visually impaired, 3 and 4 the
    // director's comments.
    uint8_t codeExtension = 0;
};

struct DVD_SubpictureAttributes {
    uint16_t Language;
    bool forced = false;  // forced captions only (the stream's code extension says so)
    // 1 normal, 2 large, 3 for children, 5-7 captions, 9 forced, 13-15 the director's comments.
    uint8_t codeExtension = 0;
};

// Where the presented pictures are: title and chapter (0 outside titles) and the title time.
struct DVD_PLAYBACK_LOCATION2 {
    uint32_t TitleNum;
    uint32_t ChapterNum;
    DVD_HMSF_TIMECODE TimeCode;
    uint32_t TimeCodeFlags;
};

// Parts of the disc that could not be read and were skipped.
struct DVD_READ_DAMAGE {
    uint32_t skippedSectors;    // 2048-byte sectors
    int64_t lost90k;            // title time skipped over (damage the reading got past)
    int64_t firstTitleTime90k;  // title time where it began; -1: none
    uint32_t giveUps;           // times the reading stopped at damage (the rest of a title lost)
    int32_t title;              // the title the latest damage was in (menus are not counted)
    uint32_t readStops;         // times the reading stopped at damage anywhere, menus included
    uint32_t garbledNavPacks = 0;  // a title's navigation packets whose times were garbage
    uint32_t misplacedPackets = 0;  // a title's packets timed far from their VOBU, left out
};

struct DVD_ButtonInfo {
    uint32_t buttonsAvailable;
    uint32_t currentButton;
};

}  // namespace quarn
