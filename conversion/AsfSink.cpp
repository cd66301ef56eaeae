/*
 * Drives the ASF writer through one command record. Open fills in the formats and settings, the
 * writes change only the time, data pointer and size, and Close sends the same record again, so
 * Open has to come first. Success and error texts come straight from the media library.
 */
#include "conversion/AsfSink.h"

#include "conversion/IMediaLibrary.h"

namespace quarn {

bool AsfSink::Open(const SinkStart& start)
{
    // Starts from a cleared record, so nothing of an earlier Open remains in it.
    record_ = FFASF_CmdPara_t{};
    record_.inputWidth = start.width;
    record_.inputHeight = start.height;
    record_.inputChannels = start.channels;
    record_.inputSampleRate = start.sampleRate;
    record_.sourceFrameRate = source_.frameRate;
    record_.bitsPerSample = 16;
    record_.aspectMode = source_.aspectMode;
    record_.aspectX = source_.aspectX;
    record_.aspectY = source_.aspectY;
    record_.outputWidth = source_.settings.width;
    record_.outputHeight = source_.settings.height;
    record_.videoBitrate = source_.settings.videoBitrate * 1024;
    // Zero or less counts as not chosen and takes the fallback; channels and sample rate below do
    // the same with 2 and 44100.
    record_.outputFrameRate = source_.settings.frameRate > 0 ? source_.settings.frameRate : 23.976;
    record_.outputChannels = source_.settings.audioChannels > 0 ? source_.settings.audioChannels : 2;
    record_.outputSampleRate = source_.settings.sampleRate > 0 ? source_.settings.sampleRate : 44100;
    record_.audioBitrate = static_cast<int32_t>(source_.settings.audioBitrate * 1024);
    record_.outputPath = source_.outputPath.c_str();
    return media_.AsfCommand(kAsfOpen, record_);
}

bool AsfSink::Write(int command, int64_t time100ns, const uint8_t* data, int32_t size)
{
    record_.time = time100ns;
    record_.data = data;
    record_.size = size;
    return media_.AsfCommand(command, record_);
}

// The picture's own size is ignored here: the one given to Open stands for the whole file.
bool AsfSink::WriteVideo(int32_t, int32_t, int64_t time100ns, const uint8_t* picture, int32_t size)
{
    return Write(kAsfVideo, time100ns, picture, size);
}

bool AsfSink::WriteAudio(int32_t, int32_t, int64_t time100ns, const uint8_t* data, int32_t size)
{
    return Write(kAsfAudio, time100ns, data, size);
}

bool AsfSink::Close()
{
    return media_.AsfCommand(kAsfClose, record_);
}

std::string AsfSink::Error()
{
    return media_.AsfError();
}

}  // namespace quarn
