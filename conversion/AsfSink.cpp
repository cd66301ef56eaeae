/*
 * Adapts a run's output to the media library's ASF writer: Open merges the source's facts, the
 * job's settings and the first items' sizes into one record, and the other calls pass through.
 * Open must come before Write, which reads the sizes it stored.
 */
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
    // Scaled by 1024: a setting of 1000 becomes 1024000.
    output.videoBitrate = source_.settings.videoBitrate * 1024;
    // Zero or less falls back to a fixed value, here and for the sound's channels and sample rate.
    output.outputFrameRate = source_.settings.frameRate > 0 ? source_.settings.frameRate : 23.976;
    output.outputChannels = source_.settings.audioChannels > 0 ? source_.settings.audioChannels : 2;
    output.outputSampleRate = source_.settings.sampleRate > 0 ? source_.settings.sampleRate : 44100;
    output.audioBitrate = static_cast<int32_t>(source_.settings.audioBitrate * 1024);
    output.outputPath = source_.outputPath;
    return media_.AsfOpen(output);
}

bool AsfSink::Write(const SinkItem& item)
{
    switch (item.kind) {
    case StreamKind::Picture:
        // The sizes are those given to Open; the item's own first and second are not looked at.
        return media_.AsfWriteVideo(start_.width, start_.height, item.time100ns, item.data, item.size);
    case StreamKind::Sound:
        return media_.AsfWriteAudio(start_.channels, start_.sampleRate, item.time100ns, item.data, item.size);
    case StreamKind::Packets: break;
    }
    return false;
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
