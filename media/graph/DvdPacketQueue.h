#pragma once

// The queues between the DVD reader and the decoder threads. Items carry demuxed stream data
// or an in-band mark (an event to announce when the pictures reach it, a still, a flush, the
// end of a title's streams). Both ends wait on it; Interrupt wakes every waiter so stop and
// commands are seen at once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "base/StreamQueue.h"

namespace quarn {

struct DvdItem {
    // kEnd: the streams of the title being read end here (the reader left it, or stopped).
    enum Kind { kData, kEvent, kStill, kFlush, kPalette, kHighlight, kEnd } kind = kData;
    std::vector<uint8_t> data;
    int streamId = 0;        // 0xE0 video, 0xC0+n MPEG audio, 0xBD00|sub-id private stream 1
    int64_t pts = -1;        // 90 kHz on the graph's continuous timeline; -1 when none
    int64_t titleTime = -1;  // 90 kHz from the start of the title (title domain), -1 when none
    // Sound whose packets say where their first frame starts (AC-3, DTS): pts belongs to the
    // frame starting this many bytes into data, not to the packet's first byte; -1 when unsaid.
    int32_t unitOffset = -1;
    int32_t code = 0;        // kEvent: event code and parameters; kStill: length (0xFF infinite)
    intptr_t param1 = 0;
    intptr_t param2 = 0;
};

// At most maxBytes, and at most maxSpan90k of stream time between the oldest and the newest
// timestamped item, so the reader stays close to what is presented. A full queue's producer
// goes on once it is half empty. A flush keeps the events, the palettes and the highlights:
// what they report still happened.
class DvdPacketBound {
public:
    DvdPacketBound(std::size_t maxBytes, int64_t maxSpan90k) : maxBytes_(maxBytes), maxSpan90k_(maxSpan90k) {}

    std::size_t Weight(const DvdItem& item) const { return item.data.size() + 64; }
    bool Full(const std::deque<DvdItem>& items, std::size_t bytes) const
    {
        return bytes >= maxBytes_ || Span(items) >= maxSpan90k_;
    }
    bool Low(const std::deque<DvdItem>& items, std::size_t bytes) const
    {
        return bytes < maxBytes_ / 2 && Span(items) < maxSpan90k_ / 2;
    }
    bool KeptAtFlush(const DvdItem& item) const
    {
        return item.kind == DvdItem::kEvent || item.kind == DvdItem::kPalette || item.kind == DvdItem::kHighlight;
    }

private:
    // Stream time between the oldest and the newest timestamped item.
    static int64_t Span(const std::deque<DvdItem>& items)
    {
        auto oldest = std::find_if(items.begin(), items.end(), [](const DvdItem& i) { return i.pts >= 0; });
        if (oldest == items.end()) return 0;
        auto newest = std::find_if(items.rbegin(), items.rend(), [](const DvdItem& i) { return i.pts >= 0; });
        return newest->pts - oldest->pts;
    }

    std::size_t maxBytes_;
    int64_t maxSpan90k_;
};

using DvdPacketQueue = StreamQueue<DvdItem, DvdPacketBound>;

}  // namespace quarn
