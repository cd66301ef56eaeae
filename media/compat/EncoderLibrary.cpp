/*
 * Puts plain C functions over two process-wide objects, an encoding job and an ASF writer, turning
 * their results into 1 or 0. The reason for a failure goes into one of two stored strings, one per
 * family, and the last-error functions read it back. A file-to-file conversion uses neither object
 * but shares the encoder's reason.
 */
#include "media/compat/EncoderLibrary.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "media/encoder/ConvertJob.h"
#include "media/encoder/EncoderJob.h"
#include "media/encoder/EncoderOptions.h"

namespace {

using quarn::EncoderJob;
using quarn::AsfWriter;
using quarn::EncoderOptions;

// One job per entry-point family: the encoder's and the ASF writer's.
EncoderJob encoderJob;
quarn::AsfWriter asfWriter;

std::mutex errorMutex;
std::string encoderError;  // guarded by errorMutex
std::string asfError;      // guarded by errorMutex
// Gives the returned pointer something to point to once the lock is gone. Both last-error
// functions share it, so on one thread the second call replaces the text of the first.
thread_local std::string errorCopy;

// Stores the reason, or clears the slot on success, and passes the result on as the C answer, so
// callers can return it directly.
int Report(std::string& slot, bool ok, const std::string& reason)
{
    std::lock_guard lock(errorMutex);
    slot = ok ? std::string() : reason;
    return ok ? 1 : 0;
}

const char* Read(const std::string& slot)
{
    std::lock_guard lock(errorMutex);
    errorCopy = slot;
    return errorCopy.c_str();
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
    // Pictures and sound arrive through the feeding calls, so the only input name taken is this
    // fixed word, not a file.
    if (options.input != "ffencoder") {
        return Report(encoderError, false, "the input must be \"ffencoder\", not \"" + options.input + "\"");
    }
    const bool ok = encoderJob.Start(options);
    return Report(encoderError, ok, encoderJob.Error());
}

int fnEncoderPictureSize(int* width, int* height)
{
    if (!width || !height) return Report(encoderError, false, "no place for the size");
    // The size is written before the running check, so the caller's variables are set even when
    // the answer is 0.
    encoderJob.PictureSize(*width, *height);
    return Report(encoderError, encoderJob.Running(), "no encoding job is running");
}

int fnEncodeVideoData(int width, int height, int64_t time100ns, const uint8_t* picture, int size)
{
    const bool ok = encoderJob.AddVideo(width, height, time100ns, picture, size);
    return ok ? 1 : Report(encoderError, false, encoderJob.Error());
}

int fnEncodeAudioData(int channels, int sampleRate, int64_t time100ns, const uint8_t* data, int size)
{
    const bool ok = encoderJob.AddAudio(channels, sampleRate, time100ns, data, size);
    return ok ? 1 : Report(encoderError, false, encoderJob.Error());
}

int fnStopFFEncoder()
{
    // Checked first so that a second stop gets this reason and not whatever the job last reported.
    if (!encoderJob.Running()) return Report(encoderError, false, "no encoding job is running");
    const bool ok = encoderJob.Stop();
    return Report(encoderError, ok, encoderJob.Error());
}

int fnStartFFConvert(int count, char* const* vector)
{
    EncoderOptions options;
    std::string error;
    // The conversion runs only if parsing worked; either step leaves its reason in the same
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
    std::string error;
    const bool ok = quarn::RunAsfCommand(asfWriter, command, *p, error);
    // A write that worked leaves the last reason alone, as the encoder's feeding calls do.
    if (ok && (command == kAsfVideo || command == kAsfAudio)) return 1;
    return Report(asfError, ok, error);
}

const char* FFASFLastError()
{
    return Read(asfError);
}

}  // extern "C"
