/*
 * Turns two XML files into list rows, and the texts picked from those rows into a record of
 * encoder settings. LoadCatalogue has to run first, once profileFolder is set; FillProfileList
 * then fills the profile rows and, index for index, the option groups and containers kept in
 * globals, and a group name from there leads FillOptionList to its rows. OutputSettingsFor maps
 * the chosen texts through the codec tables and takes the container from the same globals, so a
 * profile row has meaning only for the edition filled last. StoreOutputSettings wraps it to update
 * the program-wide settings.
 */
#include "profiles/ProfileCatalogue.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <string_view>

#include "base/DecimalText.h"
#include "base/Edition.h"
#include "base/WhiteSpace.h"
#include "profiles/OutputSettings.h"

namespace quarn {

std::string profileFolder;
DOMReader profileListReader;
DOMReader optionReader;
std::vector<std::string> profileDatalists;
std::vector<std::string> profileFormats;
OptionChoice storedChoice;

// Indexed by OptionKey, as are the texts of a choice, so the order here has to follow the enum; a
// swapped pair would put one option's rows under the other's index.
const std::array<const char*, kOptionCount> kOptionKeys = {
    "vcodec", "vsize", "framerate", "vbitrate", "aspect",
    "acodec", "achannel", "abitrate", "asample", "avolume",
};

namespace {

// The edition number is the index, so edition 7 gives "pocketpc/profile".
constexpr std::array<const char*, kEditionCount> kListKeys = {
    "avi/profile",       "ipod/profile", "iphone/profile",   "psp/profile", "cellphone/profile",
    "zune/profile",      "wmv/profile",  "pocketpc/profile", "flv/profile",
};

struct VideoCodecName {
    std::string_view display;
    const char* encoder;
};

// Names are compared whole: "H.264" does not catch "H.264 High", so each spelling needs its own
// row. A name absent here leaves videoCodec as the reset made it.
constexpr VideoCodecName kVideoCodecs[] = {
    {"H.264", "libx264"}, {"H.264(AVC)", "libx264"}, {"H.264 High", "libx264"}, {"H.265", "libx265"},
    {"H.263", "h263"},
    {"MPEG-4", "libxvid"}, {"XviD", "libxvid"},       {"FLV", "flv"},
    {"WMV", "wmv2"},       {"WMV8", "wmv2"},          {"WMV9", "wmv3"},
    {"MPEG-2", "mpeg2video"}, {"MPEG-1", "mpeg1video"}, {"3GP", "libxvid"},
    {"MPEG-2 (原样)", kCopyCodec},
    {"3G2", "libxvid"},
};

struct AudioCodecName {
    std::string_view display;
    const char* encoder;
    const char* audioOnlyFormat;  // nullptr: the profile's container stays
};

// An empty encoder still counts as a match: "WAV" stores "" as the codec and can still switch the
// container to "wav".
constexpr AudioCodecName kAudioCodecs[] = {
    {"AAC-LC", "libfaac", "aac"}, {"AAC", "libfaac", "aac"},  {"MP3", "libmp3lame", "mp3"},
    {"M4A", "libfaac", "m4a"},    {"WAV", "", "wav"},         {"AC3", "", "ac3"},
    {"WMA", "wmav2", "wma"},      {"WMA8", "wmav2", "wma"},   {"WMA9", "wmav3", nullptr},
    {"AMR", "libamr_nb", "amr"},  {"MP2", "mp2", nullptr},    {"OGG", "ogg", "ogg"},
};

// The size of the DVD's full height in square pixels, and the rates of constant quality, as the
// profile files write them.
constexpr std::string_view kFullHeightSize = "DVD 原尺寸";
constexpr std::string_view kQualityPrefix = "CRF ";

// A rate as the summaries write it: whole numbers without a decimal ("128 kbps"), others with
// one ("12.2 kbps").
std::string KbpsText(double value)
{
    // Room for the longest double in fixed form: a sign, 309 digits, the point and one decimal.
    char buffer[400];
    const bool whole = value == static_cast<double>(static_cast<long long>(value));
    const auto result = whole ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value))
                              : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr) + " kbps";
}

// Stores only the parts the text has and leaves the other fields as they were: "720x480" gives
// both, "x480" or a plain "480" only the height, an empty text nothing.
void StoreSize(std::string_view text, OutputSettingsRecord& s)
{
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) {
        if (!text.empty()) s.height = ReadDecimal(text);
        return;
    }
    if (x > 0) s.width = ReadDecimal(text.substr(0, x));
    std::string_view after = text.substr(x + 1);
    // A bracketed note ends the height, so "640x480 (VGA)" reads "480 ". A bracket that opens
    // before the "x" leaves the height unset.
    if (const std::size_t paren = text.find('('); paren != std::string_view::npos) {
        after = paren > x ? text.substr(x + 1, paren - x - 1) : std::string_view();
    }
    if (!after.empty()) s.height = ReadDecimal(after);
}

}  // namespace

std::string ProfileListKey(int edition)
{
    if (edition < 0 || edition >= kEditionCount) {
        return {};
    }
    return kListKeys[static_cast<std::size_t>(edition)];
}

void LoadCatalogue()
{
    profileListReader.Reset();
    profileListReader.Load(profileFolder + "/Data.xml");
    optionReader.Reset();
    optionReader.Load(profileFolder + "/Data2.xml");
}

void FillProfileList(int edition, IListControl& list,
                     const std::function<void()>& onSelectionChange)
{
    // An earlier fill has walked this cursor along the profile elements, so it is put back before
    // the lookup.
    profileListReader.Document().ResetCursor();
    list.Clear();
    const std::string key = ProfileListKey(edition);
    DOMElement* first = key.empty() ? nullptr : profileListReader.FindElement("xml/datalist/" + key);
    if (!first) {
        return;
    }
    DOMDocument& document = profileListReader.Document();
    document.SetCursor(first);
    list.Clear();
    profileDatalists.clear();
    profileFormats.clear();
    // Every following sibling is a profile, whatever its element name.
    for (DOMElement* profile = first; profile; profile = document.NextSibling(true)) {
        std::string value;
        profile->GetAttribute("name", value);
        list.AddRow(value);
        profile->GetAttribute("datalist", value);
        profileDatalists.push_back(value);
        profile->GetAttribute("format", value);
        profileFormats.push_back(value);
    }
    if (list.RowCount() > 0) {
        list.Select(0);
        // Called last, so that the callback finds both arrays complete and row 0 already selected.
        if (onSelectionChange) onSelectionChange();
    } else {
        list.SetEnabled(false);
    }
}

void FillOptionList(const std::string& group, const std::string& optionKey, IListControl& list)
{
    const std::string path = "xml/datalist/" + group + "/" + optionKey;
    std::string text;
    const bool exists = optionReader.GetElementText(path, text);
    list.Clear();
    if (!exists) {
        list.SetEnabled(false);
        return;
    }
    list.SetEnabled(true);
    std::string defaultRow;
    optionReader.GetElementAttribute(path, "default", defaultRow);
    // The piece after the last ";" is always a row, even when empty.
    std::size_t start = 0;
    for (std::size_t semicolon = text.find(';'); semicolon != std::string::npos;
         semicolon = text.find(';', start)) {
        list.AddRow(text.substr(start, semicolon - start));
        start = semicolon + 1;
    }
    list.AddRow(text.substr(start));
    // The default is a row number counted from 0: in a list of three rows "2" selects the last,
    // while "3" is out of range and selects nothing.
    const int row = ReadDecimal(defaultRow);
    list.Select(row >= 0 && row < list.RowCount() ? row : -1);
}

bool StoreOutputSettings(const OptionChoice& choice)
{
    // Working on a copy keeps a refused choice from touching either global, and starting from the
    // current settings carries over the field that the reset leaves alone.
    OutputSettingsRecord record = OutputSettings;
    if (!OutputSettingsFor(choice, record)) return false;
    storedChoice = choice;
    OutputSettings = record;
    return true;
}

bool OutputSettingsFor(const OptionChoice& choice, OutputSettingsRecord& s)
{
    // Checked before the reset, so that a refused record keeps its contents.
    if (choice.profileRow < 0 || static_cast<std::size_t>(choice.profileRow) >= profileFormats.size()) {
        return false;
    }
    ResetOutputSettings(s);
    const auto& t = choice.texts;
    s.format = profileFormats[static_cast<std::size_t>(choice.profileRow)];

    const std::string_view videoCodec = TrimWhiteSpace(t[kVideoCodec]);
    for (const VideoCodecName& row : kVideoCodecs) {
        if (videoCodec == row.display) {
            s.videoCodec = row.encoder;
            break;
        }
    }
    if (t[kVideoSize] == kFullHeightSize) {
        s.squarePixels = true;
    } else {
        StoreSize(t[kVideoSize], s);
    }
    s.frameRate = ReadDecimalFraction(t[kFrameRate]);
    // "CRF 20" stores quality 20 and leaves the bitrate at its reset value; any other text is read
    // as a bitrate.
    if (const std::string_view rate = t[kVideoBitrate]; rate.starts_with(kQualityPrefix)) {
        s.quality = ReadDecimal(rate.substr(kQualityPrefix.size()));
    } else {
        s.videoBitrate = ReadDecimal(rate);
    }
    // Files of constant quality are for today's players: with chapter marks and names.
    s.chapters = s.quality > 0 || IsCopy(s);
    if (t[kAspect] != "Original") {
        s.aspect = t[kAspect];
    }
    for (const AudioCodecName& row : kAudioCodecs) {
        if (t[kAudioCodec] == row.display) {  // not trimmed
            s.audioCodec = row.encoder;
            // Relies on the video codec being settled above. Without one, "M4A" replaces the
            // profile's container with "m4a", while "MP2" names no format and keeps it.
            if (s.videoCodec.empty() && row.audioOnlyFormat) {
                s.format = row.audioOnlyFormat;
            }
            break;
        }
    }
    // The row stands for the count less one: row 0 is one channel, row 1 two, and no selection
    // (-1) gives 0.
    s.audioChannels = choice.channelsRow + 1;
    s.audioBitrate = ReadDecimalFraction(t[kAudioBitrate]);
    s.sampleRate = ReadDecimal(t[kSampleRate]);
    // Percent becomes a scale where 256 is full volume: 100 gives 256, 50 gives 128. The product
    // is formed in long long because an int would overflow from 8388608 percent, and the result is
    // clamped before it is narrowed.
    const long long volume = static_cast<long long>(ReadDecimal(t[kVolume])) * 256 / 100;
    s.volume = static_cast<int>(std::clamp<long long>(volume, INT_MIN, INT_MAX));

    const std::string size = s.squarePixels ? std::string("DVD") : std::to_string(s.width) + "x" + std::to_string(s.height);
    // One form for every summary, the edition defaults' own: "Video: H.264 480x320, 512 kbps".
    const std::string rate = s.quality > 0 ? "CRF " + std::to_string(s.quality) : KbpsText(s.videoBitrate);
    s.videoDescription = s.videoCodec.empty() ? std::string()
                                              : "Video: " + std::string(TrimWhiteSpace(t[kVideoCodec])) + " " + size + ", " + rate;
    s.audioDescription = "Audio: " + std::string(TrimWhiteSpace(t[kAudioCodec])) + " " + KbpsText(s.audioBitrate) + " " +
                         std::to_string(s.audioChannels) + (s.audioChannels == 1 ? " channel" : " channels");
    // Comes last because it replaces both summaries built above.
    if (IsCopy(s)) {
        s.videoDescription = "Video: MPEG-2 as on the disc";
        s.audioDescription = "Audio: every track as on the disc";
    }
    return true;
}

}  // namespace quarn
