#pragma once

// What the job's encoders share: how an encoded packet reaches the muxer, and the codec's
// send-and-receive loop.

#include <functional>
#include <string>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace quarn {

// Hands one encoded packet, in its stream's time base, to the muxer; false when the file cannot
// take it.
using EmitPacket = std::function<bool(AVPacket* packet)>;

// Sends frame (null: the end) to the opened codec and emits every packet it has ready, in the
// stream's time base. False with the reason in error when the codec fails; false with error left
// alone when emit does.
bool EncodeInto(AVCodecContext* codec, AVStream* stream, AVPacket* packet, const AVFrame* frame, const EmitPacket& emit,
                std::string& error);

}  // namespace quarn
