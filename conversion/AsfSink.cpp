#include "conversion/AsfSink.h"

#include "conversion/IMediaLibrary.h"

namespace quarn {

bool AsfSink::Open(const SinkStart& start)
{
    start_ = start;
    AsfOutput output;
    output.inputWidth = start.width;
    output.inputHeight = start.height;
    output.inputChannels = start.channels;
    output.inputSampleRate = start.sampleRate;
    output.sourceFrameRate = source_.frameRate;
    output.aspectMode = source_.aspectMode;
    output.aspectX = source_.aspectX;
    output.aspectY = source_.aspectY;
    output.outputWidth = source_.settings.width;
    output.outputHeight = source_.settings.height;
    output.videoBitrate = source_.settings.videoBitrate * 1024;
    output.outputFrameRate = source_.settings.frameRate > 0 ? source_.settings.frameRate : 23.976;
    output.outputChannels = source_.settings.audioChannels > 0 ? source_.settings.audioChannels : 2;
    output.outputSampleRate = source_.settings.sampleRate > 0 ? source_.settings.sampleRate : 44100;
    output.audioBitrate = static_cast<int32_t>(source_.settings.audioBitrate * 1024);
    output.outputPath = source_.outputPath;
    return media_.AsfOpen(output);
}

bool AsfSink::WriteVideo(int32_t, int32_t, int64_t time100ns, const uint8_t* picture, int32_t size)
{
    return media_.AsfWriteVideo(start_.width, start_.height, time100ns, picture, size);
}

bool AsfSink::WriteAudio(int32_t, int32_t, int64_t time100ns, const uint8_t* data, int32_t size)
{
    return media_.AsfWriteAudio(start_.channels, start_.sampleRate, time100ns, data, size);
}

bool AsfSink::Close()
{
    return media_.AsfClose();
}

std::string AsfSink::Error()
{
    return media_.AsfError();
}

}  // namespace quarn
