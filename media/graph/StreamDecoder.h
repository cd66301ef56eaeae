#pragma once

// One elementary stream's FFmpeg decoder with its parser, for the graph's decoder threads.

#include <cstdint>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace quarn {

// 90 kHz stream ticks to the graph's 100 ns units.
inline int64_t To100ns(int64_t ticks90k)
{
    return ticks90k * 1000 / 9;
}

// A decoder with its parser, for one elementary stream.
struct StreamDecoder {
    AVCodecContext* context = nullptr;
    AVCodecParserContext* parser = nullptr;
    AVCodecID codec = AV_CODEC_ID_NONE;
    std::vector<uint8_t> padded;
    // Sound timed by frame start: (byte offset in what the parser was given, pts) of the frames
    // the packets' times belong to, oldest first.
    std::deque<std::pair<int64_t, int64_t>> unitTimes;
    int64_t fed = 0;  // bytes the parser has taken since it was opened or reset
    bool fresh = true;  // nothing sent since it was opened or reset

    ~StreamDecoder() { Close(); }
    void Close()
    {
        avcodec_free_context(&context);
        if (parser) av_parser_close(parser);
        parser = nullptr;
        codec = AV_CODEC_ID_NONE;
    }
    bool Open(AVCodecID id, bool withParser)
    {
        Close();
        const AVCodec* decoder = avcodec_find_decoder(id);
        if (!decoder) return false;
        context = avcodec_alloc_context3(decoder);
        if (!context) return false;
        context->thread_count = 1;
        if (avcodec_open2(context, decoder, nullptr) < 0) {
            Close();
            return false;
        }
        if (withParser) parser = av_parser_init(id);
        codec = id;
        unitTimes.clear();
        fed = 0;
        fresh = true;
        return true;
    }
    void Reset()
    {
        // DVD LPCM carries sample groups across packets: FFmpeg's flush keeps the bytes of a
        // group begun before, which would misalign every sample after a jump. Opened anew.
        if (codec == AV_CODEC_ID_PCM_DVD) {
            Open(codec, false);
            return;
        }
        if (context) avcodec_flush_buffers(context);
        if (parser) {
            const AVCodecID id = codec;
            av_parser_close(parser);
            parser = av_parser_init(id);
        }
        unitTimes.clear();
        fed = 0;
        fresh = true;
    }
    // Splits data into packets (through the parser when there is one) and sends them; calls
    // onFrame for every decoded frame. unitOffset >= 0: pts is the time of the frame that starts
    // that many bytes into data (the parser's own rule would give it to the frame under way);
    // for DVD LPCM, how far into the samples after its 3 header bytes the first whole frame
    // starts, where a fresh decoder begins.
    template <typename OnFrame>
    void Decode(const uint8_t* data, int size, int64_t pts, AVFrame* frame, AVPacket* packet, OnFrame onFrame,
                int unitOffset = -1)
    {
        if (!context) return;
        auto sendAndReceive = [&](AVPacket* p) {
            if (avcodec_send_packet(context, p) < 0 && p) return;
            while (avcodec_receive_frame(context, frame) >= 0) {
                onFrame(frame);
                av_frame_unref(frame);
            }
        };
        if (!parser) {
            constexpr int kLpcmHeader = 3;
            const int cut = fresh && codec == AV_CODEC_ID_PCM_DVD && unitOffset > 0 && size > kLpcmHeader + unitOffset
                                ? unitOffset
                                : 0;
            av_packet_unref(packet);
            if (av_new_packet(packet, size - cut) < 0) return;
            if (cut > 0) {
                std::memcpy(packet->data, data, kLpcmHeader);
                std::memcpy(packet->data + kLpcmHeader, data + kLpcmHeader + cut, static_cast<size_t>(size - kLpcmHeader - cut));
            } else {
                std::memcpy(packet->data, data, static_cast<size_t>(size));
            }
            packet->pts = pts < 0 ? AV_NOPTS_VALUE : pts;
            fresh = false;
            sendAndReceive(packet);
            return;
        }
        fresh = false;
        // Parsers read past the end of their input: give them FFmpeg's zeroed padding.
        padded.assign(data, data + size);
        padded.resize(static_cast<size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        data = padded.data();
        if (unitOffset >= 0 && pts >= 0) {
            unitTimes.emplace_back(fed + unitOffset, pts);
            pts = -1;
        }
        while (size > 0) {
            uint8_t* out = nullptr;
            int outSize = 0;
            const int used = av_parser_parse2(parser, context, &out, &outSize, data, size,
                                              pts < 0 ? AV_NOPTS_VALUE : pts, AV_NOPTS_VALUE, 0);
            if (used < 0) return;
            data += used;
            size -= used;
            fed += used;
            pts = -1;
            if (outSize > 0) {
                av_packet_unref(packet);
                if (av_new_packet(packet, outSize) < 0) return;
                std::memcpy(packet->data, out, static_cast<size_t>(outSize));
                packet->pts = parser->pts;
                if (!unitTimes.empty() || unitOffset >= 0) packet->pts = UnitTime(parser->frame_offset, outSize);
                sendAndReceive(packet);
            }
            if (used == 0 && outSize == 0) break;
        }
    }
    // The time of the frame at [start, start + size) of the parser's input, from unitTimes.
    int64_t UnitTime(int64_t start, int size)
    {
        while (!unitTimes.empty() && unitTimes.front().first < start) unitTimes.pop_front();
        if (unitTimes.empty() || unitTimes.front().first >= start + size) return AV_NOPTS_VALUE;
        const int64_t time = unitTimes.front().second;
        while (!unitTimes.empty() && unitTimes.front().first < start + size) unitTimes.pop_front();
        return time;
    }
    // Pushes out what the decoder still holds, then makes it ready for more.
    template <typename OnFrame>
    void Drain(AVFrame* frame, AVPacket* packet, OnFrame onFrame)
    {
        if (!context) return;
        if (parser) {
            uint8_t* out = nullptr;
            int outSize = 0;
            av_parser_parse2(parser, context, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (outSize > 0) {
                av_packet_unref(packet);
                if (av_new_packet(packet, outSize) >= 0) {
                    std::memcpy(packet->data, out, static_cast<size_t>(outSize));
                    packet->pts = parser->pts;
                    avcodec_send_packet(context, packet);
                }
            }
        }
        avcodec_send_packet(context, nullptr);
        while (avcodec_receive_frame(context, frame) >= 0) {
            onFrame(frame);
            av_frame_unref(frame);
        }
        Reset();
    }
};

}  // namespace quarn
