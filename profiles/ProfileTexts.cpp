#include "profiles/ProfileTexts.h"

#include <string_view>

#include <QCoreApplication>

namespace quarn {

namespace {

// The texts of the shipped profile files that read differently in English, listed for the
// translation tools (the files are data they do not read). A text added to the files is added
// here; the shipped-profiles test says which one is missing.
[[maybe_unused]] constexpr const char* kShippedTexts[] = {
    // Data.xml: profile names
    QT_TRANSLATE_NOOP("ProfileData", "MPEG-4 AVI 视频 (320x240)"),
    QT_TRANSLATE_NOOP("ProfileData", "MPEG-4 AVI 视频 (640x480)"),
    QT_TRANSLATE_NOOP("ProfileData", "XviD AVI 高清晰度视频 (720x480)"),
    QT_TRANSLATE_NOOP("ProfileData", "iPod 视频 MPEG-4 (320x240)"),
    QT_TRANSLATE_NOOP("ProfileData", "iPod 视频 H.264 (320x240)"),
    QT_TRANSLATE_NOOP("ProfileData", "iPod 音频 AAC (M4A)"),
    QT_TRANSLATE_NOOP("ProfileData", "iPhone 视频 H.264 (480x320)"),
    QT_TRANSLATE_NOOP("ProfileData", "iPhone 视频 MPEG-4 (480x320)"),
    QT_TRANSLATE_NOOP("ProfileData", "iPhone 音频 AAC (M4A)"),
    QT_TRANSLATE_NOOP("ProfileData", "PSP 视频 H.264 (480x272)"),
    QT_TRANSLATE_NOOP("ProfileData", "PSP 视频 MPEG-4 (320x240)"),
    QT_TRANSLATE_NOOP("ProfileData", "PS3 视频 H.264 (720x480)"),
    QT_TRANSLATE_NOOP("ProfileData", "手机 3GP 视频 MPEG-4 (176x144)"),
    QT_TRANSLATE_NOOP("ProfileData", "手机 3GP 视频 MPEG-4 (320x240)"),
    QT_TRANSLATE_NOOP("ProfileData", "手机 3GP 视频 H.263 (176x144)"),
    QT_TRANSLATE_NOOP("ProfileData", "手机铃声 AMR 音频"),
    QT_TRANSLATE_NOOP("ProfileData", "Zune 视频 H.264 (320x240)"),
    QT_TRANSLATE_NOOP("ProfileData", "Zune 视频 WMV (320x240)"),
    QT_TRANSLATE_NOOP("ProfileData", "Zune 音频 WMA"),
    QT_TRANSLATE_NOOP("ProfileData", "WMV8 视频 (320x240)"),
    QT_TRANSLATE_NOOP("ProfileData", "WMV (兼容 Windows Media 8) 视频 (320x240)"),
    QT_TRANSLATE_NOOP("ProfileData", "WMV (兼容 Windows Media 8) 视频 (640x480)"),
    QT_TRANSLATE_NOOP("ProfileData", "Pocket PC 视频 MPEG-4 AVI (320x240)"),
    QT_TRANSLATE_NOOP("ProfileData", "Pocket PC 视频 MPEG-4 AVI (640x480)"),
    QT_TRANSLATE_NOOP("ProfileData", "Pocket PC 视频 H.264 MP4 (QVGA 320x240)"),
    QT_TRANSLATE_NOOP("ProfileData", "Pocket PC 视频 WMV (320x240)"),
    QT_TRANSLATE_NOOP("ProfileData", "MP3 音频"),
    QT_TRANSLATE_NOOP("ProfileData", "FLV 网络视频 (320x240)"),
    QT_TRANSLATE_NOOP("ProfileData", "FLV 网络视频 (480x360)"),
    QT_TRANSLATE_NOOP("ProfileData", "FLV 高清晰度网络视频 (640x480)"),
    QT_TRANSLATE_NOOP("ProfileData", "MP4 H.264 — 手机、平板、电视"),
    QT_TRANSLATE_NOOP("ProfileData", "MP4 H.265 — 一半大小"),
    QT_TRANSLATE_NOOP("ProfileData", "MKV H.264 — 每种语言"),
    QT_TRANSLATE_NOOP("ProfileData", "MKV H.265 — 每种语言"),
    QT_TRANSLATE_NOOP("ProfileData", "MKV — 光盘原样 (不重新编码)"),
    // Data2.xml: option values
    QT_TRANSLATE_NOOP("ProfileData", "单声道"),
    QT_TRANSLATE_NOOP("ProfileData", "立体声"),
    QT_TRANSLATE_NOOP("ProfileData", "原始"),
    QT_TRANSLATE_NOOP("ProfileData", "DVD 原尺寸"),
    QT_TRANSLATE_NOOP("ProfileData", "MPEG-2 (原样)"),
    QT_TRANSLATE_NOOP("ProfileData", "原样"),
};

// Texts of the files that the program words otherwise in its own language: the few English
// words of the option lists, and names that promise an encoder there is none of (FFmpeg has no
// Windows Media 9 encoder: those profiles write Windows Media 8 video and audio).
struct OwnWording {
    std::string_view data;
    const char* own;
};
constexpr OwnWording kOwnWordings[] = {
    {"Original", "原始"},
    {"WMV9 视频 (320x240)", "WMV (兼容 Windows Media 8) 视频 (320x240)"},
    {"WMV9 视频 (640x480)", "WMV (兼容 Windows Media 8) 视频 (640x480)"},
};

}  // namespace

std::string ProfileOwnText(const std::string& text)
{
    for (const OwnWording& wording : kOwnWordings) {
        if (wording.data == text) return wording.own;
    }
    return text;
}

QString ProfileText(const std::string& text)
{
    return QCoreApplication::translate("ProfileData", ProfileOwnText(text).c_str());
}

}  // namespace quarn
