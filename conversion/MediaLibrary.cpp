/*
 * Passes encoding calls to one encoder job and ASF calls to one ASF writer. Encoder failures go
 * through Report, which keeps the reason under a mutex until EncoderError reads it; ASF failures
 * stay with the writer, and AsfError asks it directly. StartConvert leaves the encoder job alone
 * and runs from its options, but shares the stored reason.
 */
#include "conversion/MediaLibrary.h"

#include "media/encoder/ConvertJob.h"

namespace quarn {

bool MediaLibrary::Report(bool ok, const std::string& reason)
{
    std::lock_guard lock(errorMutex_);
    // A success passed in here clears the previous reason.
    encoderError_ = ok ? std::string() : reason;
    return ok;
}

bool MediaLibrary::StartEncoder(const EncoderOptions& options)
{
    if (options.input != "ffencoder") {
        return Report(false, "the input must be \"ffencoder\", not \"" + options.input + "\"");
    }
    // Start has its own statement because argument order is unspecified: within one call, Error()
    // could be read before it ran.
    const bool ok = encoder_.Start(options);
    return Report(ok, encoder_.Error());
}

bool MediaLibrary::EncoderPictureSize(int& width, int& height)
{
    encoder_.PictureSize(width, height);
    return Report(encoder_.Running(), "no encoding job is running");
}

bool MediaLibrary::EncodeVideo(int width, int height, int64_t time100ns, const uint8_t* picture, int size)
{
    // Report runs only on failure, so an accepted picture does not lock errorMutex_ and leaves the
    // stored reason as it was.
    return encoder_.AddVideo(width, height, time100ns, picture, size) || Report(false, encoder_.Error());
}

bool MediaLibrary::EncodeAudio(int channels, int sampleRate, int64_t time100ns, const uint8_t* data, int size)
{
    return encoder_.AddAudio(channels, sampleRate, time100ns, data, size) || Report(false, encoder_.Error());
}

bool MediaLibrary::EncodePacket(int track, int64_t time100ns, int32_t unitOffset, const uint8_t* data, int size)
{
    return encoder_.AddPacket(track, time100ns, unitOffset, data, size) || Report(false, encoder_.Error());
}

bool MediaLibrary::StopEncoder()
{
    // Tested first, so a stop without a job gets this reason and does not reach Stop().
    if (!encoder_.Running()) return Report(false, "no encoding job is running");
    const bool ok = encoder_.Stop();
    return Report(ok, encoder_.Error());
}

bool MediaLibrary::StartConvert(const EncoderOptions& options)
{
    std::string error;
    const bool ok = RunConvertJob(options, error);
    return Report(ok, error);
}

std::string MediaLibrary::EncoderError()
{
    std::lock_guard lock(errorMutex_);
    // The returned copy is made while the lock is held, so a Report on another thread cannot
    // change the text midway.
    return encoderError_;
}

bool MediaLibrary::AsfOpen(const AsfOutput& output)
{
    return asf_.Open(output);
}

bool MediaLibrary::AsfWriteVideo(int32_t width, int32_t height, int64_t time100ns, const uint8_t* picture, int32_t size)
{
    return asf_.WriteVideo(width, height, time100ns, picture, size);
}

bool MediaLibrary::AsfWriteAudio(int32_t channels, int32_t sampleRate, int64_t time100ns, const uint8_t* data, int32_t size)
{
    return asf_.WriteAudio(channels, sampleRate, time100ns, data, size);
}

bool MediaLibrary::AsfClose()
{
    return asf_.Close();
}

std::string MediaLibrary::AsfError()
{
    return asf_.Error();
}

}  // namespace quarn
