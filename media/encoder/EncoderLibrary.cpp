/*
 * Turns C calls into work on two static EncoderJob objects, one fed by the fn... functions and one
 * by FFASFCMD. A start call parses an argument vector into EncoderOptions and hands it to the job;
 * feeding and stopping then pass straight through. The ASF side has no vector of its own, so its
 * open command builds one from the record and uses the same parser. Failures land in one error
 * text per side, which the two last-error functions read back; fnStartFFConvert shares the
 * encoder's text but uses neither job.
 */
#include "media/encoder/EncoderLibrary.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "media/encoder/ConvertJob.h"
#include "media/encoder/EncoderJob.h"
#include "media/encoder/EncoderOptions.h"
#include "media/encoder/ScaleOptions.h"

namespace {

using quarn::EncoderJob;
using quarn::EncoderOptions;

// One job per library, as the program uses it: the encoder's and the ASF writer's.
EncoderJob encoderJob;
EncoderJob asfJob;

// Covers only the two texts. The jobs have their own lock, so a slow encode does not hold up a
// thread that asks for the last error.
std::mutex errorMutex;
std::string encoderError;  // guarded by errorMutex
std::string asfError;      // guarded by errorMutex
// The pointer handed to C callers points in here. One copy per thread keeps it steady while
// another thread reports a new error; the next Read on the same thread, from either side,
// overwrites it.
thread_local std::string errorCopy;

// Success empties the slot and ignores the reason, so callers can pass a reason without first
// testing whether it applies.
int Report(std::string& slot, bool ok, const std::string& reason)
{
    std::lock_guard lock(errorMutex);
    slot = ok ? std::string() : reason;
    return ok ? 1 : 0;
}

// Copies under the lock, because the slot's own buffer may be replaced as soon as the lock is
// released.
const char* Read(const std::string& slot)
{
    std::lock_guard lock(errorMutex);
    errorCopy = slot;
    return errorCopy.c_str();
}

// Fixed notation with six decimals, so 23.976 becomes "23.976000", which ParseDouble reads back.
std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

}  // namespace

extern "C" {

int fnStartFFEncoder(int count, char* const* vector, int, int, int64_t)
{
    EncoderOptions options;
    std::string error;
    if (!quarn::ParseEncoderOptions(count, vector, options, error)) {
        return Report(encoderError, false, error);
    }
    // This entry point is fed by calls, so a vector that names a file to read is refused here;
    // fnStartFFConvert takes those.
    if (options.input != "ffencoder") {
        return Report(encoderError, false, "the input must be \"ffencoder\", not \"" + options.input + "\"");
    }
    const bool ok = encoderJob.Start(options);
    return Report(encoderError, ok, encoderJob.Error());
}

int fnEncoderPictureSize(int* width, int* height)
{
    if (!width || !height) return Report(encoderError, false, "no place for the size");
    encoderJob.PictureSize(*width, *height);
    // The fixed reason is dropped when the job is running, as Report then clears the slot.
    return Report(encoderError, encoderJob.Running(), "no encoding job is running");
}

int fnEncodeVideoData(int width, int height, int64_t time100ns, const uint8_t* picture, int size)
{
    const bool ok = encoderJob.AddVideo(width, height, time100ns, picture, size);
    // A success returns without touching the slot or its mutex, so the cost per picture stays in
    // the job.
    return ok ? 1 : Report(encoderError, false, encoderJob.Error());
}

int fnEncodeAudioData(int channels, int sampleRate, int64_t time100ns, const uint8_t* data, int size)
{
    const bool ok = encoderJob.AddAudio(channels, sampleRate, time100ns, data, size);
    return ok ? 1 : Report(encoderError, false, encoderJob.Error());
}

int fnStopFFEncoder()
{
    if (!encoderJob.Running()) return Report(encoderError, false, "no encoding job is running");
    const bool ok = encoderJob.Stop();
    return Report(encoderError, ok, encoderJob.Error());
}

int fnStartFFConvert(int count, char* const* vector)
{
    EncoderOptions options;
    std::string error;
    // The conversion runs only if parsing succeeded, and both steps write their reason to the same
    // string.
    const bool ok = quarn::ParseEncoderOptions(count, vector, options, error) &&
                    quarn::RunConvertJob(options, error);
    return Report(encoderError, ok, error);
}

const char* fnEncoderLastError()
{
    return Read(encoderError);
}

int FFASFCMD(int command, FFASF_CmdPara_t* p)
{
    if (!p) return Report(asfError, false, "no command record");
    switch (command) {
    case kAsfOpen: {
        // Must come before the path is put into the argument list, since a std::string cannot be
        // built from null.
        if (!p->outputPath) return Report(asfError, false, "no output path");
        // The writer's record says what the encoder's vector would: WMV video, WMA audio, ASF.
        std::vector<std::string> arguments = {"-i", "ffencoder", "-vcodec", "wmv3"};
        // With either side zero no size option is given, and the pictures keep their own size.
        if (p->outputWidth > 0 && p->outputHeight > 0) {
            // DVD pixels are not square: the picture's display width is what is fitted.
            int displayWidth = p->inputWidth;
            if (p->aspectX > 0 && p->aspectY > 0) {
                // The 64-bit product cannot overflow, and multiplying first keeps the precision:
                // 480 lines at 16:9 give 480 * 16 / 9 = 853, where the stored width may be 720.
                displayWidth = static_cast<int>(static_cast<int64_t>(p->inputHeight) * p->aspectX / p->aspectY);
            }
            const auto fit = quarn::ScaleOptions(displayWidth, p->inputHeight, p->outputWidth, p->outputHeight,
                                                 p->aspectMode);
            // With no fit options the picture is simply stretched to the output size.
            if (fit.empty()) {
                arguments.insert(arguments.end(), {"-s", std::to_string(p->outputWidth) + "x" +
                                                             std::to_string(p->outputHeight)});
            }
            for (const auto& [option, value] : fit) arguments.insert(arguments.end(), {option, value});
        }
        arguments.insert(arguments.end(),
                         {"-r", Number(p->outputFrameRate > 0 ? p->outputFrameRate : 23.976)});
        // Zero is left out rather than passed on, because ParseBitrate refuses it.
        if (p->videoBitrate > 0) arguments.insert(arguments.end(), {"-b", std::to_string(p->videoBitrate)});
        arguments.insert(arguments.end(),
                         {"-acodec", "wmav3", "-ac",
                          std::to_string(p->outputChannels > 0 ? p->outputChannels : 2), "-ar",
                          std::to_string(p->outputSampleRate > 0 ? p->outputSampleRate : 44100)});
        if (p->audioBitrate > 0) arguments.insert(arguments.end(), {"-ab", std::to_string(p->audioBitrate)});
        arguments.insert(arguments.end(), {"-f", "asf", p->outputPath});
        // Slot 0 stays null because the parser starts at 1. The pointers lead into the strings of
        // arguments, so that list must be complete before this and unchanged until parsing is
        // done.
        std::vector<const char*> vector = {nullptr};
        for (const std::string& a : arguments) vector.push_back(a.c_str());
        EncoderOptions options;
        std::string error;
        if (!quarn::ParseEncoderOptions(static_cast<int>(vector.size()), vector.data(), options, error)) {
            return Report(asfError, false, error);
        }
        const bool ok = asfJob.Start(options);
        return Report(asfError, ok, asfJob.Error());
    }
    case kAsfVideo: {
        const bool ok = asfJob.AddVideo(p->inputWidth, p->inputHeight, p->time,
                                        static_cast<const uint8_t*>(p->data), p->size);
        return ok ? 1 : Report(asfError, false, asfJob.Error());
    }
    case kAsfAudio: {
        const bool ok = asfJob.AddAudio(p->inputChannels, p->inputSampleRate, p->time,
                                        static_cast<const uint8_t*>(p->data), p->size);
        return ok ? 1 : Report(asfError, false, asfJob.Error());
    }
    case kAsfClose: {
        // Tested first so that a close without an open gets this reason instead of the job's own
        // text.
        if (!asfJob.Running()) return Report(asfError, false, "the ASF writer has no open file");
        const bool ok = asfJob.Stop();
        return Report(asfError, ok, asfJob.Error());
    }
    default:
        return Report(asfError, false, "unknown ASF writer command " + std::to_string(command));
    }
}

const char* FFASFLastError()
{
    return Read(asfError);
}

}  // extern "C"
