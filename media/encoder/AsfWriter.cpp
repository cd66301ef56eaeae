/*
 * Turns the numbered commands of the ASF record into calls on one EncoderJob. Open builds encoder
 * options from the record, the two write commands pass its sample fields on, and close finishes
 * the file. The last outcome is kept as text under errorMutex_, apart from the job's own locking.
 */
#include "media/encoder/AsfWriter.h"

#include <cmath>

#include "media/encoder/ScaleOptions.h"

namespace quarn {

EncoderOptions AsfWriter::OptionsFor(const FFASF_CmdPara_t& p)
{
    EncoderOptions o;
    o.input = "ffencoder";
    // EncoderNameFor maps this name to wmv2, and wmav3 below to wmav2.
    o.videoCodec = "wmv3";
    if (p.outputWidth > 0 && p.outputHeight > 0) {
        const PictureFit fit = FitPicture(DisplayWidth(p.inputWidth, p.inputHeight, p.aspectX, p.aspectY),
                                          p.inputHeight, p.outputWidth, p.outputHeight, p.aspectMode);
        if (fit.valid) {
            ApplyFit(o, fit);
        } else {
            // When no valid fit comes out, the picture is simply scaled to the requested size.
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
    o.output = p.outputPath ? p.outputPath : "";
    return o;
}

bool AsfWriter::Fail(std::string reason)
{
    std::lock_guard lock(errorMutex_);
    error_ = std::move(reason);
    return false;
}

bool AsfWriter::Command(int command, const FFASF_CmdPara_t& p)
{
    bool ok = false;
    switch (command) {
    case kAsfOpen:
        // Checked before Start, which would finish a job still running: a missing path leaves an
        // open file alone.
        if (!p.outputPath) return Fail("no output path");
        ok = job_.Start(OptionsFor(p));
        break;
    case kAsfVideo:
        ok = job_.AddVideo(p.inputWidth, p.inputHeight, p.time, static_cast<const uint8_t*>(p.data), p.size);
        break;
    case kAsfAudio:
        ok = job_.AddAudio(p.inputChannels, p.inputSampleRate, p.time, static_cast<const uint8_t*>(p.data), p.size);
        break;
    case kAsfClose:
        if (!job_.Running()) return Fail("the ASF writer has no open file");
        ok = job_.Stop();
        break;
    default:
        return Fail("unknown ASF writer command " + std::to_string(command));
    }
    if (!ok) return Fail(job_.Error());
    // Fail locks this mutex too, so it is taken only once no Fail can follow.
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
