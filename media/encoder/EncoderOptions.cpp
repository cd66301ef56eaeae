/*
 * Turns encoder options into an argument vector and back, and checks options that were built as a
 * value. ParseEncoderOptions resets the options, then walks argv with a table that maps each
 * option name to a setter, which parses and range-checks one value. FormatEncoderOptions leaves
 * out unset fields, and they read back correctly because of that reset. A track travels as a
 * single element of key=value pairs, written by FormatTrack and read by ParseTrack.
 * CheckEncoderOptions repeats many of the setters' limits for values that never went through the
 * parser, so a limit changed in one place has to change in the other.
 */
#include "media/encoder/EncoderOptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string_view>

namespace quarn {

namespace {

// Succeeds only when the whole text is one number: the end pointer must reach the end of the text,
// so "12a", " 12" and "" are refused. A number too large for Int is refused as well, and value
// then keeps what it held.
template <typename Int>
bool ParseInt(std::string_view text, Int& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ParseDouble(std::string_view text, double& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", so the finite test keeps them out of the range
    // checks, where a NaN would slip past comparisons such as value <= 0. The decimal point is a
    // dot whatever the locale.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
           std::isfinite(value);
}

// "512k", "128.000000k", "2M" or plain bits per second.
bool ParseBitrate(std::string_view text, int64_t& bitsPerSecond)
{
    // The suffix is cut off before the number is read, because ParseDouble refuses trailing
    // characters. "512k" becomes 512 x 1000 = 512000. A lower-case "m" is not a suffix, so "2m"
    // fails.
    double scale = 1;
    if (!text.empty() && (text.back() == 'k' || text.back() == 'K')) {
        scale = 1000;
        text.remove_suffix(1);
    } else if (!text.empty() && text.back() == 'M') {
        scale = 1000000;
        text.remove_suffix(1);
    }
    double value = 0;
    // The cap of 1e10 is tested on the scaled value, which also keeps llround within the range of
    // int64_t.
    if (!ParseDouble(text, value) || value <= 0 || value * scale > 1e10) {
        return false;
    }
    bitsPerSecond = static_cast<int64_t>(std::llround(value * scale));
    return true;
}

// Splits at the first 'x': "720x480" gives 720 and 480, while "720x480x2" fails because "480x2" is
// not a whole number. Width and height may already be overwritten when it returns false.
// ParseTrack also uses it for the display shape, as in "16x9".
bool ParseSize(std::string_view text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    return x != std::string_view::npos && ParseInt(text.substr(0, x), width) &&
           ParseInt(text.substr(x + 1), height) && width > 0 && height > 0 && width <= 8192 &&
           height <= 8192;
}

}  // namespace

bool ParseAspectText(std::string_view text, double& aspect)
{
    // Without a colon the text is the ratio itself, as in "1.7778". With one, both sides must be
    // positive numbers, so "16:9" gives 16 / 9, about 1.778, and a zero divisor is refused before
    // the division.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return ParseDouble(text, aspect) && aspect > 0;
    }
    double num = 0;
    double den = 0;
    if (!ParseDouble(text.substr(0, colon), num) || !ParseDouble(text.substr(colon + 1), den) ||
        num <= 0 || den <= 0) {
        return false;
    }
    aspect = num / den;
    return true;
}

namespace {

bool ParseColor(std::string_view text, uint32_t& color)
{
    // The '#' is dropped only from a seven-character text, so exactly six characters must remain.
    // All six have to be hex digits: "0x12ab" fails because reading stops at the 'x'.
    if (text.size() == 7 && text[0] == '#') text.remove_prefix(1);
    if (text.size() != 6) return false;
    const auto result = std::from_chars(text.data(), text.data() + 6, color, 16);
    return result.ec == std::errc() && result.ptr == text.data() + 6;
}

// For pads and crops: 0 to 8192, the same range that CheckEncoderOptions allows.
bool NonNegative(std::string_view text, int& value)
{
    return ParseInt(text, value) && value >= 0 && value <= 8192;
}

// -track's value: key=value pairs split by ';', the title last (it may hold any character).
std::string FormatTrack(const EncoderTrack& t)
{
    std::string out = std::string("kind=") + (t.kind == EncoderTrack::kAudio      ? "audio"
                                              : t.kind == EncoderTrack::kSubtitle ? "subtitle"
                                                                                  : "video");
    out += ";codec=" + t.codec + ";as=" + t.writtenAs;
    // Unset (zero) fields are left out, because ParseTrack refuses a zero for them; a missing key
    // leaves the default, which is zero again.
    if (t.sampleRate > 0) out += ";rate=" + std::to_string(t.sampleRate);
    if (t.channels > 0) out += ";channels=" + std::to_string(t.channels);
    if (t.bits > 0) out += ";bits=" + std::to_string(t.bits);
    if (t.bitRate > 0) out += ";bitrate=" + std::to_string(t.bitRate);
    if (t.width > 0) out += ";size=" + std::to_string(t.width) + "x" + std::to_string(t.height);
    if (t.aspectX > 0) out += ";dar=" + std::to_string(t.aspectX) + "x" + std::to_string(t.aspectY);
    if (!t.palette.empty()) {
        out += ";palette=";
        for (size_t c = 0; c < t.palette.size(); ++c) {
            char colour[8];
            // The mask keeps the colour to six digits, which with the terminator fit the
            // eight-byte buffer.
            std::snprintf(colour, sizeof colour, "%06x", static_cast<unsigned>(t.palette[c] & 0xFFFFFF));
            out += (c ? "," : "") + std::string(colour);
        }
    }
    if (!t.language.empty()) out += ";lang=" + t.language;
    std::string flags = std::string(t.isDefault ? "d" : "") + (t.forced ? "f" : "") + (t.forcedOnly ? "o" : "");
    if (!flags.empty()) out += ";flags=" + flags;
    // The title is written even when empty, and last, since ParseTrack takes everything after
    // "title=" as it stands.
    out += ";title=" + t.title;
    return out;
}

// Takes one pair off the front of v in each round. For "codec=ac3;title=A;B" the first round sets
// codec to "ac3" and leaves "title=A;B"; the second takes "A;B" whole as the title and stops. An
// unknown key, a pair without '=' or a value out of range fails the whole track, and t may be
// partly filled by then.
bool ParseTrack(std::string_view v, EncoderTrack& t)
{
    while (!v.empty()) {
        const size_t equals = v.find('=');
        if (equals == std::string_view::npos) return false;
        const std::string_view key = v.substr(0, equals);
        v.remove_prefix(equals + 1);
        if (key == "title") {
            t.title = v;
            break;
        }
        // With no further semicolon the value runs to the end, and v is emptied so that the loop
        // ends.
        const size_t semicolon = v.find(';');
        const std::string_view value = v.substr(0, semicolon);
        v = semicolon == std::string_view::npos ? std::string_view() : v.substr(semicolon + 1);
        bool ok = true;
        if (key == "kind") {
            ok = value == "audio" || value == "subtitle" || value == "video";
            // An unknown kind falls through to kSubtitle here, but ok is already false, so the
            // track is refused below.
            t.kind = value == "audio" ? EncoderTrack::kAudio : value == "video" ? EncoderTrack::kVideo : EncoderTrack::kSubtitle;
        } else if (key == "codec") {
            t.codec = value;
        } else if (key == "as") {
            t.writtenAs = value;
        } else if (key == "rate") {
            ok = ParseInt(value, t.sampleRate) && t.sampleRate >= 1000 && t.sampleRate <= 192000;
        } else if (key == "channels") {
            ok = ParseInt(value, t.channels) && t.channels >= 1 && t.channels <= 8;
        } else if (key == "bits") {
            ok = ParseInt(value, t.bits) && t.bits >= 8 && t.bits <= 32;
        } else if (key == "bitrate") {
            ok = ParseBitrate(value, t.bitRate);
        } else if (key == "size") {
            ok = ParseSize(value, t.width, t.height);
        } else if (key == "dar") {
            ok = ParseSize(value, t.aspectX, t.aspectY);
        } else if (key == "palette") {
            // Cleared first, so a repeated palette key replaces the earlier colours instead of
            // adding to them.
            t.palette.clear();
            for (std::string_view rest = value; ok && !rest.empty();) {
                const size_t comma = rest.find(',');
                uint32_t colour = 0;
                ok = ParseColor(rest.substr(0, comma), colour);
                t.palette.push_back(colour);
                rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            }
            ok = ok && t.palette.size() == 16;
        } else if (key == "lang") {
            t.language = value;
        } else if (key == "flags") {
            // Each letter may appear in any order, and the three flags are set together: "do" sets
            // isDefault and forcedOnly and clears forced.
            ok = value.find_first_not_of("dfo") == std::string_view::npos;
            t.isDefault = value.find('d') != std::string_view::npos;
            t.forced = value.find('f') != std::string_view::npos;
            t.forcedOnly = value.find('o') != std::string_view::npos;
        } else {
            ok = false;
        }
        if (!ok) return false;
    }
    // The codec has no default, so it must be given; a track without "kind" stays audio, and one
    // without "as" stays "copy".
    return !t.codec.empty();
}

}  // namespace

int64_t KbitToBits(double kbit)
{
    // Rounded, not cut, so that a product landing just below a whole number does not lose a bit:
    // 1411.2 gives 1411200.
    return static_cast<int64_t>(std::llround(kbit * 1000));
}

// Overwrites the size and every pad and crop, so nothing from an earlier fit remains, and makes
// the pads black. An invalid fit leaves the options as they were.
void ApplyFit(EncoderOptions& o, const PictureFit& fit)
{
    if (!fit.valid) return;
    o.width = fit.width;
    o.height = fit.height;
    o.padTop = fit.padTop;
    o.padBottom = fit.padBottom;
    o.padLeft = fit.padLeft;
    o.padRight = fit.padRight;
    o.padColor = 0;
    o.cropTop = fit.cropTop;
    o.cropBottom = fit.cropBottom;
    o.cropLeft = fit.cropLeft;
    o.cropRight = fit.cropRight;
}

// Returns the reason for the first fault found. Zero passes for the optional numbers because it
// means unset, although the argument vector refuses it for most of them.
std::string CheckEncoderOptions(const EncoderOptions& o)
{
    auto pixels = [](int v) { return v >= 0 && v <= 8192; };
    if (o.input.empty()) return "no input named (-i)";
    if (o.output.empty()) return "no output file named";
    // Width and height must be both set or both zero; FormatEncoderOptions writes -s only when it
    // has the two.
    if (!pixels(o.width) || !pixels(o.height) || (o.width == 0) != (o.height == 0)) {
        return "bad picture size " + std::to_string(o.width) + "x" + std::to_string(o.height);
    }
    for (int v : {o.padTop, o.padBottom, o.padLeft, o.padRight, o.cropTop, o.cropBottom, o.cropLeft, o.cropRight}) {
        if (!pixels(v)) return "bad pad or crop of " + std::to_string(v) + " pixels";
    }
    // A NaN is neither below 0 nor above 240, so it needs the finite test of its own.
    if (o.frameRate < 0 || o.frameRate > 240 || !std::isfinite(o.frameRate)) {
        return "bad frame rate " + std::to_string(o.frameRate);
    }
    if (o.videoBitrate < 0 || o.videoBitrate > 10000000000LL || o.audioBitrate < 0 ||
        o.audioBitrate > 10000000000LL || o.maxVideoBitrate < 0 || o.maxVideoBitrate > 10000000000LL) {
        return "bad bit rate";
    }
    if (o.quality < 0 || o.quality > 51) return "bad quality " + std::to_string(o.quality);
    for (size_t c = 0; c < o.chapters.size(); ++c) {
        // Starts must strictly increase, so two chapters at the same time are refused, as the
        // -chapter setter does.
        if (o.chapters[c].start100ns < 0 || (c > 0 && o.chapters[c].start100ns <= o.chapters[c - 1].start100ns)) {
            return "chapters out of order";
        }
    }
    if (o.end100ns < 0) return "bad end";
    for (const auto& [key, value] : o.metadata) {
        // -metadata splits its value at the first '=', so a key holding one would read back as a
        // shorter key. The value may contain '='.
        if (key.empty() || key.find('=') != std::string::npos) return "bad metadata key \"" + key + "\"";
    }
    if (o.aspect < 0 || !std::isfinite(o.aspect)) return "bad aspect ratio";
    for (const EncoderTrack& t : o.tracks) {
        if (t.codec.empty() || t.writtenAs.empty()) return "a track without its codec";
        if (t.kind == EncoderTrack::kSubtitle && t.palette.size() != 16 && !t.palette.empty()) return "bad subtitle palette";
        if (t.title.find('\n') != std::string::npos) return "a track title with a line break";
    }
    if (o.channels != 0 && (o.channels < 1 || o.channels > 8)) return "bad channel count " + std::to_string(o.channels);
    // 256 is the source level, so the limit of 25600 is a hundredfold gain; 0 is silence and is
    // allowed.
    if (o.volume < 0 || o.volume > 256 * 100) return "bad volume " + std::to_string(o.volume);
    if (o.sampleRate != 0 && (o.sampleRate < 1000 || o.sampleRate > 192000)) {
        return "bad sample rate " + std::to_string(o.sampleRate);
    }
    return {};
}

// Expects options that pass CheckEncoderOptions. The order matters only for chapters, metadata and
// tracks, which the parser appends as they come, and for the output path at the end.
std::vector<std::string> FormatEncoderOptions(const EncoderOptions& o)
{
    std::vector<std::string> out;
    auto add = [&](const char* option, const std::string& value) {
        out.emplace_back(option);
        out.push_back(value);
    };
    // Shortest text that reads back to the same double.
    auto number = [](double value) {
        char text[64];
        // to_chars writes no terminator, so the string is built from the start and end pointers.
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        return std::string(text, end);
    };
    add("-i", o.input);
    if (!o.video) out.emplace_back("-vn");
    if (!o.audio) out.emplace_back("-an");
    if (!o.videoCodec.empty()) add("-vcodec", o.videoCodec);
    // One pad is enough to write all four and the colour. A colour without any pad is not written.
    const bool padded = o.padTop + o.padBottom + o.padLeft + o.padRight > 0;
    if (padded) {
        add("-padtop", std::to_string(o.padTop));
        add("-padbottom", std::to_string(o.padBottom));
        add("-padleft", std::to_string(o.padLeft));
        add("-padright", std::to_string(o.padRight));
        char color[8];
        std::snprintf(color, sizeof color, "%06X", static_cast<unsigned>(o.padColor & 0xFFFFFF));
        add("-padcolor", color);
    }
    if (o.cropTop + o.cropBottom + o.cropLeft + o.cropRight > 0) {
        add("-croptop", std::to_string(o.cropTop));
        add("-cropbottom", std::to_string(o.cropBottom));
        add("-cropleft", std::to_string(o.cropLeft));
        add("-cropright", std::to_string(o.cropRight));
    }
    if (o.width > 0 && o.height > 0) add("-s", std::to_string(o.width) + "x" + std::to_string(o.height));
    if (o.frameRate > 0) add("-r", number(o.frameRate));
    if (o.videoBitrate > 0) add("-b", std::to_string(o.videoBitrate));
    if (o.quality > 0) add("-crf", std::to_string(o.quality));
    if (o.maxVideoBitrate > 0) add("-maxrate", std::to_string(o.maxVideoBitrate));
    if (o.aspect > 0) add("-aspect", number(o.aspect));
    if (!o.audioCodec.empty()) add("-acodec", o.audioCodec);
    if (o.channels > 0) add("-ac", std::to_string(o.channels));
    // The default is 256, not 0, so a volume of 0 is written and silence survives the round trip.
    if (o.volume != 256) add("-vol", std::to_string(o.volume));
    if (o.audioBitrate > 0) add("-ab", std::to_string(o.audioBitrate));
    if (o.sampleRate > 0) add("-ar", std::to_string(o.sampleRate));
    if (!o.format.empty()) add("-f", o.format);
    // Unset is -1 here, so a limit of 0 frames is written too.
    if (o.maxFrames >= 0) add("-vframes", std::to_string(o.maxFrames));
    if (o.seekSeconds > 0) add("-ss", number(o.seekSeconds));
    for (const EncoderChapter& chapter : o.chapters) add("-chapter", std::to_string(chapter.start100ns) + ":" + chapter.title);
    if (o.end100ns > 0) add("-end", std::to_string(o.end100ns));
    for (const auto& [key, value] : o.metadata) add("-metadata", key + "=" + value);
    if (!o.audioLanguage.empty()) add("-alang", o.audioLanguage);
    if (!o.audioTitle.empty()) add("-atitle", o.audioTitle);
    if (!o.audioDefault) add("-adefault", "0");
    for (const EncoderTrack& track : o.tracks) add("-track", FormatTrack(track));
    // The path has to come last: the parser accepts one that starts with '-' only as the final
    // element.
    out.push_back(o.output);
    return out;
}

// On failure error holds the reason and options may be partly filled, so they should not be used.
// An option given twice keeps its last value, except -chapter, -metadata and -track, which add to
// their lists.
bool ParseEncoderOptions(int argc, const char* const* argv, EncoderOptions& o, std::string& error)
{
    using Setter = std::function<bool(std::string_view)>;
    // The setters hold a reference to o, so they write into the caller's object and stay valid
    // when it is reset below. Many store the number before checking its range, so a refused value
    // can remain in o.
    const std::map<std::string_view, Setter> withValue = {
        {"-i", [&](std::string_view v) { o.input = v; return !v.empty(); }},
        {"-vcodec", [&](std::string_view v) { o.videoCodec = v; return !v.empty(); }},
        {"-s", [&](std::string_view v) { return ParseSize(v, o.width, o.height); }},
        {"-padtop", [&](std::string_view v) { return NonNegative(v, o.padTop); }},
        {"-padbottom", [&](std::string_view v) { return NonNegative(v, o.padBottom); }},
        {"-padleft", [&](std::string_view v) { return NonNegative(v, o.padLeft); }},
        {"-padright", [&](std::string_view v) { return NonNegative(v, o.padRight); }},
        {"-padcolor", [&](std::string_view v) { return ParseColor(v, o.padColor); }},
        {"-croptop", [&](std::string_view v) { return NonNegative(v, o.cropTop); }},
        {"-cropbottom", [&](std::string_view v) { return NonNegative(v, o.cropBottom); }},
        {"-cropleft", [&](std::string_view v) { return NonNegative(v, o.cropLeft); }},
        {"-cropright", [&](std::string_view v) { return NonNegative(v, o.cropRight); }},
        {"-r", [&](std::string_view v) {
             // Zero is refused: leaving the option out is how a caller asks for no set rate. The
             // same goes for -ac, -ar and -crf.
             return ParseDouble(v, o.frameRate) && o.frameRate > 0 && o.frameRate <= 240;
         }},
        {"-b", [&](std::string_view v) { return ParseBitrate(v, o.videoBitrate); }},
        {"-crf", [&](std::string_view v) { return ParseInt(v, o.quality) && o.quality >= 1 && o.quality <= 51; }},
        {"-maxrate", [&](std::string_view v) { return ParseBitrate(v, o.maxVideoBitrate); }},
        {"-aspect", [&](std::string_view v) { return ParseAspectText(v, o.aspect); }},
        {"-acodec", [&](std::string_view v) { o.audioCodec = v; return !v.empty(); }},
        {"-ac", [&](std::string_view v) {
             return ParseInt(v, o.channels) && o.channels >= 1 && o.channels <= 8;
         }},
        {"-vol", [&](std::string_view v) {
             return ParseInt(v, o.volume) && o.volume >= 0 && o.volume <= 256 * 100;
         }},
        {"-ab", [&](std::string_view v) { return ParseBitrate(v, o.audioBitrate); }},
        {"-ar", [&](std::string_view v) {
             return ParseInt(v, o.sampleRate) && o.sampleRate >= 1000 && o.sampleRate <= 192000;
         }},
        {"-f", [&](std::string_view v) { o.format = v; return !v.empty(); }},
        {"-vframes", [&](std::string_view v) {
             // Read into a local first, so a refused value leaves maxFrames at its unset -1.
             int frames = 0;
             if (!ParseInt(v, frames) || frames < 0) return false;
             o.maxFrames = frames;
             return true;
         }},
        {"-ss", [&](std::string_view v) {
             return ParseDouble(v, o.seekSeconds) && o.seekSeconds >= 0;
         }},
        {"-chapter", [&](std::string_view v) {
             const size_t colon = v.find(':');
             EncoderChapter chapter;
             // Splits at the first colon, so the name may hold more of them: "90000000:Part 1:
             // Home" starts at 9 seconds and is named "Part 1: Home". Chapters have to arrive in
             // rising order, since each is compared with the last one stored.
             if (colon == std::string_view::npos || !ParseInt(v.substr(0, colon), chapter.start100ns) ||
                 chapter.start100ns < 0 || (!o.chapters.empty() && chapter.start100ns <= o.chapters.back().start100ns)) {
                 return false;
             }
             chapter.title = v.substr(colon + 1);
             o.chapters.push_back(std::move(chapter));
             return true;
         }},
        {"-end", [&](std::string_view v) { return ParseInt(v, o.end100ns) && o.end100ns >= 0; }},
        {"-metadata", [&](std::string_view v) {
             const size_t equals = v.find('=');
             // An empty key is refused, an empty value is not: "comment=" is stored with "" as its
             // value.
             if (equals == 0 || equals == std::string_view::npos) return false;
             o.metadata.emplace_back(v.substr(0, equals), v.substr(equals + 1));
             return true;
         }},
        {"-alang", [&](std::string_view v) { o.audioLanguage = v; return !v.empty(); }},
        {"-atitle", [&](std::string_view v) { o.audioTitle = v; return !v.empty(); }},
        {"-adefault", [&](std::string_view v) {
             o.audioDefault = v == "1";
             return v == "0" || v == "1";
         }},
        {"-track", [&](std::string_view v) {
             // Parsed into a local, so a track that fails is never added to the list.
             EncoderTrack track;
             if (!ParseTrack(v, track)) return false;
             o.tracks.push_back(std::move(track));
             return true;
         }},
    };
    // Whatever the caller's object held is dropped, or lists from an earlier parse would grow and
    // options left out would keep old values.
    o = EncoderOptions{};
    bool haveOutput = false;
    for (int i = 1; i < argc; ++i) {
        // A null element counts as empty text, which matches no option and so is handled as an
        // output path.
        const std::string_view element = argv[i] ? argv[i] : "";
        if (element == "-vn") {
            o.video = false;
        } else if (element == "-an") {
            o.audio = false;
        } else if (const auto option = withValue.find(element); option != withValue.end()) {
            if (i + 1 >= argc || !argv[i + 1]) {
                error = "option " + std::string(element) + " needs a value";
                return false;
            }
            // Stepping i here uses up the value, so it is never looked at as an option: in
            // "-atitle -an" the title is "-an" and the sound stays on.
            const std::string_view value = argv[++i];
            if (!option->second(value)) {
                error = "bad value \"" + std::string(value) + "\" for " + std::string(element);
                return false;
            }
        } else if (!element.empty() && element[0] == '-' && i + 1 < argc) {
            error = "unknown option " + std::string(element);
            // Tests the flag and not the path, so an empty element already counts as the output
            // and a path after it is refused.
            return false;
        } else if (haveOutput) {
            error = "more than one output: \"" + o.output + "\" and \"" + std::string(element) + "\"";
            return false;
        } else {
            o.output = element;
            haveOutput = true;
        }
    }
    // Catches both a vector with no path at all and one whose path was empty.
    if (!haveOutput || o.output.empty()) {
        error = "no output file named";
        return false;
    }
    if (o.input.empty()) {
        error = "no input named (-i)";
        return false;
    }
    return true;
}

}  // namespace quarn
