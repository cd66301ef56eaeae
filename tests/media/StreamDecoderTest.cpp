// The graph's stream decoder on DVD LPCM, whose sample groups run across packets: after a jump
// (a reset) the same packets decode to the same sound, and a decoder that starts in a packet
// begins at the frame the packet points to.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "media/graph/StreamDecoder.h"

namespace quarn {
namespace {

// 24-bit 96 kHz stereo: a group is two samples of both channels, 12 bytes.
constexpr uint8_t kHeader[3] = {0x0c, 0x91, 0x80};

std::vector<uint8_t> Packet(int sampleBytes, int first)
{
    std::vector<uint8_t> packet(kHeader, kHeader + 3);
    for (int i = 0; i < sampleBytes; ++i) packet.push_back(static_cast<uint8_t>((first + i) * 7 + (first + i) / 251));
    return packet;
}

std::vector<uint8_t> Decode(StreamDecoder& decoder, const std::vector<uint8_t>& packet, int unitOffset = -1)
{
    std::vector<uint8_t> out;
    AVFrame* frame = av_frame_alloc();
    AVPacket* avPacket = av_packet_alloc();
    decoder.Decode(packet.data(), static_cast<int>(packet.size()), 0, frame, avPacket,
                   [&](AVFrame* f) {
                       const int bytes = av_samples_get_buffer_size(nullptr, f->ch_layout.nb_channels, f->nb_samples,
                                                                    static_cast<AVSampleFormat>(f->format), 1);
                       out.insert(out.end(), f->data[0], f->data[0] + bytes);
                   },
                   unitOffset);
    av_packet_free(&avPacket);
    av_frame_free(&frame);
    return out;
}

TEST(StreamDecoder, LpcmDecodesTheSameAfterAJumpAndStartsAtAPointedFrame)
{
    StreamDecoder decoder;
    ASSERT_TRUE(decoder.Open(AV_CODEC_ID_PCM_DVD, false));
    // 2010 bytes: 167 groups and 6 bytes of the next, which the following packet completes.
    const std::vector<uint8_t> first = Packet(2010, 0), second = Packet(2010, 2010);
    const std::vector<uint8_t> played = Decode(decoder, first);
    ASSERT_FALSE(played.empty());
    Decode(decoder, second);
    Decode(decoder, first);  // 6 bytes of a group left over
    decoder.Reset();  // a jump back to the start
    EXPECT_EQ(Decode(decoder, first), played) << "nothing of the group begun before the jump";

    // A decoder that starts in the second packet begins 6 bytes in, where its first whole
    // group is; the same samples come out as from the packets in order.
    StreamDecoder whole, late;
    ASSERT_TRUE(whole.Open(AV_CODEC_ID_PCM_DVD, false));
    ASSERT_TRUE(late.Open(AV_CODEC_ID_PCM_DVD, false));
    Decode(whole, first);
    const std::vector<uint8_t> inOrder = Decode(whole, second);
    const std::vector<uint8_t> started = Decode(late, second, 6);
    ASSERT_FALSE(started.empty());
    ASSERT_GE(inOrder.size(), started.size());
    EXPECT_TRUE(std::equal(started.begin(), started.end(), inOrder.end() - static_cast<long>(started.size())));
}

}  // namespace
}  // namespace quarn
