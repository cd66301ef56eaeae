/*
 * Writes ASF files by turning the output description into encoder options and passing pictures and
 * sound to one encoding job. Open comes first, writes follow, and Close ends the file. Each call
 * ends in Done or Fail, which keep the stored reason in step with the latest result.
 */
#include "media/encoder/AsfWriter.h"

#include <cmath>

#include "media/encoder/ScaleOptions.h"

namespace quarn {

EncoderOptions AsfWriter::OptionsFor(const AsfOutput& p)
{
    EncoderOptions o;
    o.input = "ffencoder";
    o.videoCodec = "wmv3";
    if (p.outputWidth > 0 && p.outputHeight > 0) {
        const PictureFit fit = FitPicture(DisplayWidth(p.inputWidth, p.inputHeight, p.aspectX, p.aspectY),
                                          p.inputHeight, p.outputWidth, p.outputHeight, p.aspectMode);
        // Without a usable fit the output size is taken as it stands, with no padding or cropping.
        // If either output dimension is missing, no size is set at all.
        if (fit.valid) {
            ApplyFit(o, fit);
        } else {
            o.width = p.outputWidth;
            o.height = p.outputHeight;
        }
    }
    o.frameRate = p.outputFrameRate > 0 ? p.outputFrameRate : 23.976;
    // The record counts 1024 bits to the kbit; the encoder, as everywhere else, 1000.
    if (p.videoBitrate > 0) o.videoBitrate = KbitToBits(p.videoBitrate / 1024.0);
    o.audioCodec = "wmav3";
    o.channels = p.outputChannels > 0 ? p.outputChannels : 2;
    o.sampleRate = p.outputSampleRate > 0 ? p.outputSampleRate : 44100;
    if (p.audioBitrate > 0) o.audioBitrate = KbitToBits(p.audioBitrate / 1024.0);
    o.format = "asf";
    o.output = p.outputPath;
    return o;
}

bool AsfWriter::Fail(std::string reason)
{
    std::lock_guard lock(errorMutex_);
    error_ = std::move(reason);
    return false;
}

bool AsfWriter::Open(const AsfOutput& output)
{
    if (output.outputPath.empty()) return Fail("no output path");
    return Done(job_.Start(OptionsFor(output)));
}

bool AsfWriter::WriteVideo(int32_t width, int32_t height, int64_t time100ns, const uint8_t* picture, int32_t size)
{
    return Done(job_.AddVideo(width, height, time100ns, picture, size));
}

bool AsfWriter::WriteAudio(int32_t channels, int32_t sampleRate, int64_t time100ns, const uint8_t* data, int32_t size)
{
    return Done(job_.AddAudio(channels, sampleRate, time100ns, data, size));
}

bool AsfWriter::Close()
{
    // Closing without an open file is a failure with its own reason, as the job is not asked to
    // stop.
    if (!job_.Running()) return Fail("the ASF writer has no open file");
    return Done(job_.Stop());
}

// Fail takes errorMutex_ itself, so it must be called before the lock here; the mutex is not
// recursive.
bool AsfWriter::Done(bool ok)
{
    if (!ok) return Fail(job_.Error());
    std::lock_guard lock(errorMutex_);
    error_.clear();
    return true;
}

std::string AsfWriter::Error() const
{
    std::lock_guard lock(errorMutex_);
    return error_;
}

}  // namespace quarn
