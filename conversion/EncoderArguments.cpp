/*
 * Turns the output settings and the source picture into the encoder's option list. The container
 * is reset first, then each setting adds its option only when it is set, so zero numbers and empty
 * strings leave theirs out; an empty video codec instead adds -vn. The one-argument overload runs
 * the same steps on the process-wide container, settings and mode, replacing what an earlier call
 * built there.
 */
#include "conversion/EncoderArguments.h"

#include "base/WhiteSpace.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace quarn {

CParamContainer encoderArguments;
int aspectMode = kAspectStretch;

namespace {

std::string Int(long long value)
{
    return std::to_string(value);
}

// "%f" without the process locale: Qt sets LC_NUMERIC from the environment, and a decimal
// comma would make the encoder misread the value.
std::string Fixed6(double value)
{
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // makes 317 characters, so 400 hold any value.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

void Trim(std::string& text)
{
    text = std::string(TrimWhiteSpace(text));
}

}  // namespace

void AddScaleOptions(CParamContainer& args, int sourceWidth, int sourceHeight, int outputWidth,
                     int outputHeight, int mode)
{
    for (const auto& [option, value] : ScaleOptions(sourceWidth, sourceHeight, outputWidth, outputHeight, mode)) {
        args.AddOption(option, value);
    }
}

void BuildEncoderArguments(CParamContainer& args, OutputSettingsRecord& settings,
                           const SourcePicture& source, int mode)
{
    args.Reset();
    args.AddOption("-i", "ffencoder");
    if (!settings.videoCodec.empty()) {
        args.AddOption("-vcodec", settings.videoCodec);
    } else {
        args.AddOption("-vn");
    }
    if (settings.width > 0 && settings.height > 0) {
        int displayWidth = source.width;
        if (source.aspectX > 0 && source.aspectY > 0) {
            // Widened to 64 bits before multiplying; the division then drops the fraction, so a
            // 720x480 picture shown at 16:9 gives 480 * 16 / 9 = 853. With either aspect number
            // unknown the stored width stands.
            displayWidth = static_cast<int>(static_cast<std::int64_t>(source.height) *
                                            source.aspectX / source.aspectY);
        }
        AddScaleOptions(args, displayWidth, source.height, settings.width, settings.height, mode);
    }
    if (settings.frameRate > 0) {
        args.AddOption("-r", Fixed6(settings.frameRate));
    }
    if (settings.videoBitrate > 0) {
        args.AddOption("-b", Int(settings.videoBitrate) + "k");
    }
    // Trimmed before the test, so a value of blanks alone counts as unset.
    Trim(settings.aspect);
    if (!settings.aspect.empty()) {
        args.AddOption("-aspect", settings.aspect);
    }
    Trim(settings.audioCodec);
    if (!settings.audioCodec.empty()) {
        args.AddOption("-acodec", settings.audioCodec);
    }
    if (settings.audioChannels > 0) {
        args.AddOption("-ac", Int(settings.audioChannels));
    }
    if (settings.volume > 0) {
        args.AddOption("-vol", Int(settings.volume));
    }
    if (settings.audioBitrate > 0) {
        // Written with six decimals, unlike the video rate: 128 becomes "128.000000k".
        args.AddOption("-ab", Fixed6(settings.audioBitrate) + "k");
    }
    if (settings.sampleRate > 0) {
        args.AddOption("-ar", Int(settings.sampleRate));
    }
    if (!settings.format.empty()) {
        args.AddOption("-f", settings.format);
    }
    args.AddOption(settings.outputPath);
}

void BuildEncoderArguments(const SourcePicture& source)
{
    BuildEncoderArguments(encoderArguments, OutputSettings, source, aspectMode);
}

}  // namespace quarn
