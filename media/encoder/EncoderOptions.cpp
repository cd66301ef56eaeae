#include "media/encoder/EncoderOptions.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>

namespace quarn {

namespace {

bool ParseInt(std::string_view text, int& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ParseDouble(std::string_view text, double& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
           std::isfinite(value);
}

// "512k", "128.000000k", "2M" or plain bits per second.
bool ParseBitrate(std::string_view text, int64_t& bitsPerSecond)
{
    double scale = 1;
    if (!text.empty() && (text.back() == 'k' || text.back() == 'K')) {
        scale = 1000;
        text.remove_suffix(1);
    } else if (!text.empty() && text.back() == 'M') {
        scale = 1000000;
        text.remove_suffix(1);
    }
    double value = 0;
    if (!ParseDouble(text, value) || value <= 0 || value * scale > 1e10) {
        return false;
    }
    bitsPerSecond = static_cast<int64_t>(std::llround(value * scale));
    return true;
}

bool ParseSize(std::string_view text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    return x != std::string_view::npos && ParseInt(text.substr(0, x), width) &&
           ParseInt(text.substr(x + 1), height) && width > 0 && height > 0 && width <= 8192 &&
           height <= 8192;
}

// "16:9", "4:3" or "1.7778".
bool ParseAspect(std::string_view text, double& aspect)
{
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

bool ParseColor(std::string_view text, uint32_t& color)
{
    if (text.size() == 7 && text[0] == '#') text.remove_prefix(1);
    if (text.size() != 6) return false;
    const auto result = std::from_chars(text.data(), text.data() + 6, color, 16);
    return result.ec == std::errc() && result.ptr == text.data() + 6;
}

bool NonNegative(std::string_view text, int& value)
{
    return ParseInt(text, value) && value >= 0 && value <= 8192;
}

}  // namespace

bool ParseEncoderOptions(int argc, const char* const* argv, EncoderOptions& o, std::string& error)
{
    using Setter = std::function<bool(std::string_view)>;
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
             return ParseDouble(v, o.frameRate) && o.frameRate > 0 && o.frameRate <= 240;
         }},
        {"-b", [&](std::string_view v) { return ParseBitrate(v, o.videoBitrate); }},
        {"-aspect", [&](std::string_view v) { return ParseAspect(v, o.aspect); }},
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
             int frames = 0;
             if (!ParseInt(v, frames) || frames < 0) return false;
             o.maxFrames = frames;
             return true;
         }},
        {"-ss", [&](std::string_view v) {
             return ParseDouble(v, o.seekSeconds) && o.seekSeconds >= 0;
         }},
    };
    o = EncoderOptions{};
    bool haveOutput = false;
    for (int i = 1; i < argc; ++i) {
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
            const std::string_view value = argv[++i];
            if (!option->second(value)) {
                error = "bad value \"" + std::string(value) + "\" for " + std::string(element);
                return false;
            }
        } else if (!element.empty() && element[0] == '-' && i + 1 < argc) {
            error = "unknown option " + std::string(element);
            return false;
        } else if (haveOutput) {
            error = "more than one output: \"" + o.output + "\" and \"" + std::string(element) + "\"";
            return false;
        } else {
            o.output = element;
            haveOutput = true;
        }
    }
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
