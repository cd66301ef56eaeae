#pragma once

// Where the reader hands the packets of the streams a conversion takes as they are: the feed and
// its streams, set by the GUI thread, used by the reader thread. Setting it waits for a delivery
// in progress, so once it is cleared the old feed is called no more.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "media/graph/IPacketFeed.h"

namespace quarn {

class PacketTap {
public:
    // GUI thread. nullptr: none. Nothing is handed over until the reader's next flush: a run
    // sets its tap before the jump to its range's start, and what was read before the jump is
    // another place's.
    void Set(IPacketFeed* feed, std::vector<TappedStream> streams);
    // Reader thread: the queues were flushed (a jump, a stop).
    void Flushed() { armed_ = false; }

    // Reader thread: bumped at every Set, so the reader knows its routes are old.
    uint64_t Version() const { return version_; }
    // Reader thread: the streams with the version they belong to.
    std::vector<TappedStream> Streams(uint64_t& version);
    // Reader thread: hands one packet to the feed; nothing when none is set.
    void Deliver(int track, const StreamPacket& packet);
    // Reader thread: track's last packet of the title was handed over.
    void End(int track);

private:
    std::mutex mutex_;  // guards feed_, streams_; held while the feed is called
    IPacketFeed* feed_ = nullptr;
    std::vector<TappedStream> streams_;
    std::atomic<uint64_t> version_{0};
    std::atomic<bool> armed_{false};  // set: waiting for the flush
};

}  // namespace quarn
