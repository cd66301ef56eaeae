#include "conversion/EncoderSink.h"

#include "conversion/IMediaLibrary.h"

namespace quarn {

PictureSize EncoderSink::WantedPictureSize()
{
    int width = 0;
    int height = 0;
    if (!media_.EncoderPictureSize(width, height) || width <= 0 || height <= 0) return {};
    return {width, height};
}

bool EncoderSink::WriteVideo(int32_t width, int32_t height, int64_t time100ns, const uint8_t* picture, int32_t size)
{
    return media_.EncodeVideo(width, height, time100ns, picture, size);
}

bool EncoderSink::WriteAudio(int32_t channels, int32_t sampleRate, int64_t time100ns, const uint8_t* data,
                             int32_t size)
{
    return media_.EncodeAudio(channels, sampleRate, time100ns, data, size);
}

bool EncoderSink::WritePacket(int32_t track, int64_t time100ns, int32_t unitOffset, const uint8_t* data, int32_t size)
{
    return media_.EncodePacket(track, time100ns, unitOffset, data, size);
}

bool EncoderSink::Close()
{
    return media_.StopEncoder();
}

std::string EncoderSink::Error()
{
    return media_.EncoderError();
}

}  // namespace quarn
