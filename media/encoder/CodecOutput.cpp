/*
 * Pushes one frame into an FFmpeg encoder, then pulls packets until it runs dry, retiming each for
 * its stream.
 */
#include "media/encoder/CodecOutput.h"

#include <cerrno>

#include "media/encoder/AvError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace quarn {

bool EncodeInto(AVCodecContext* codec, AVStream* stream, AVPacket* packet, const AVFrame* frame, const EmitPacket& emit,
                std::string& error)
{
    int result = avcodec_send_frame(codec, frame);
    // EOF here means the codec was already told of the end; the loop below still drains it.
    if (result < 0 && result != AVERROR_EOF) {
        error = std::string(codec->codec->name) + " encoding failed: " + AvError(result);
        return false;
    }
    for (;;) {
        result = avcodec_receive_packet(codec, packet);
        // EAGAIN asks for another frame; EOF follows the last packet after a null one.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) {
            error = std::string(codec->codec->name) + " encoding failed: " + AvError(result);
            return false;
        }
        packet->stream_index = stream->index;
        // Read for each packet, as writing the header may change the stream's time base.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        if (!emit(packet)) return false;
    }
}

}  // namespace quarn
