/*
 * Passes a run's pictures, sound and packets on to the encoder calls of the media library,
 * unpacking the shared item fields according to the stream kind.
 */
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

bool EncoderSink::Write(const SinkItem& item)
{
    switch (item.kind) {
    case StreamKind::Picture: return media_.EncodeVideo(item.first, item.second, item.time100ns, item.data, item.size);
    case StreamKind::Sound: return media_.EncodeAudio(item.first, item.second, item.time100ns, item.data, item.size);
    case StreamKind::Packets:
        // For packets, first is a flag, not a size: with 0 the item's time is ignored and -1 goes
        // out instead.
        return media_.EncodePacket(item.track, item.first ? item.time100ns : -1, item.second, item.data, item.size);
    }
    return false;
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
