#include "conversion/EditionPolicy.h"

#include <array>

namespace quarn {

namespace {

// The Pocket PC, 3GP and Zune editions also write sound alone, and Windows Media.
constexpr std::array<FormatRule, 10> kAudioAndWindowsMedia = {{
    {"asf", nullptr, "asf", "wmv"},
    {"mp3", "libmp3lame", "mp3", "mp3"},
    {"wma", "wmav2", "", "wma"},
    {"aac", "libfaac", "aac", "aac"},
    {"m4a", "libfaac", "", "m4a"},
    {"ogg", "", "ogg", "ogg"},
    {"wav", "", "wav", "wav"},
    {"ac3", "", "ac3", "ac3"},
    {"amr", nullptr, "amr", "amr"},
    {"mpg", nullptr, "", "mpg"},
}};

// The PSP edition's MPEG-PS files: named .mpg, container told by the extension.
constexpr std::array<FormatRule, 1> kPspFormats = {{{"mpg", nullptr, "", "mpg"}}};

constexpr std::array<EditionPolicy, kEditionCount> kPolicies = {{
    {"", "avi", false, {}},                    // AVI: the settings' container, always .avi
    {"", "", false, {}},                       // iPod
    {"", "", false, {}},                       // iPhone
    {"", "", true, kPspFormats},               // PSP
    {"", "", false, kAudioAndWindowsMedia},    // 3GP
    {"", "", false, kAudioAndWindowsMedia},    // Zune
    {"asf", "wmv", false, {}},                 // WMV
    {"", "", false, kAudioAndWindowsMedia},    // Pocket PC
    {"flv", "flv", false, {}},                 // FLV
}};

}  // namespace

const EditionPolicy& PolicyOf(int edition)
{
    static constexpr EditionPolicy kNone{"", "", false, {}};
    if (edition < 0 || edition >= kEditionCount) return kNone;
    return kPolicies[static_cast<std::size_t>(edition)];
}

bool WritesPspMovie(int edition, std::string_view format)
{
    return PolicyOf(edition).pspMovies && format == "psp";
}

bool UsesAsfWriter(std::string_view videoCodec)
{
    return videoCodec == "wmv3";
}

OutputFormat FormatFor(int edition, const std::string& format, const std::string& audioCodec)
{
    const EditionPolicy& policy = PolicyOf(edition);
    OutputFormat out{format, format, audioCodec};
    if (!policy.container.empty()) out.container = policy.container;
    if (!policy.extension.empty()) out.extension = policy.extension;
    for (const FormatRule& rule : policy.formats) {
        if (format != rule.format) continue;
        if (rule.audioCodec) out.audioCodec = rule.audioCodec;
        out.container = rule.container;
        out.extension = rule.extension;
        break;
    }
    return out;
}

}  // namespace quarn
