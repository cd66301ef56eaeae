#pragma once

// A test disc's own streams, read from its VOBs with FFmpeg's demuxer, to compare copies with.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
}

#include "tests/support/TestDiscs.h"

namespace quarn::test {

// The bytes of one stream of a disc's first title set, as its packets hold them (the private
// stream's sub-id as FFmpeg's demuxer numbers streams: 0x80 the first AC-3 stream).
inline std::vector<uint8_t> DiscStreamBytes(const std::string& disc, int id)
{
    const std::string folder = test::DiscPath(disc) + "/VIDEO_TS/";
    std::string url = "concat:";
    for (int vob = 1; vob <= 9; ++vob) {
        const std::string path = folder + "VTS_01_" + std::to_string(vob) + ".VOB";
        if (!QFile::exists(QString::fromStdString(path))) break;
        url += (vob > 1 ? "|" : "") + path;
    }
    std::vector<uint8_t> bytes;
    av_log_set_level(AV_LOG_ERROR);  // the demuxer's notes on the streams' ends
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, url.c_str(), nullptr, nullptr) < 0) return bytes;
    avformat_find_stream_info(input, nullptr);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        if (input->streams[packet->stream_index]->id == id) bytes.insert(bytes.end(), packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return bytes;
}

// The copy is the disc's stream from some frame on, unbroken.
inline bool IsPartOf(const std::vector<uint8_t>& copy, const std::vector<uint8_t>& disc)
{
    return !copy.empty() && std::search(disc.begin(), disc.end(), copy.begin(), copy.end()) != disc.end();
}

}  // namespace quarn::test
