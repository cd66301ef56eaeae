/*
 * Packets and stream ends reach the feed under the mutex Set takes, and are dropped while a newly
 * set feed still waits for Flushed.
 */
#include "media/graph/PacketTap.h"

namespace quarn {

void PacketTap::Set(IPacketFeed* feed, std::vector<TappedStream> streams)
{
    std::lock_guard lock(mutex_);
    feed_ = feed;
    streams_ = feed ? std::move(streams) : std::vector<TappedStream>{};
    armed_ = feed != nullptr;
    ++version_;
}

std::vector<TappedStream> PacketTap::Streams(uint64_t& version)
{
    std::lock_guard lock(mutex_);
    // Copied under the lock Set bumps it under, so version and list come from the same Set.
    version = version_;
    return streams_;
}

void PacketTap::Deliver(int track, const StreamPacket& packet)
{
    if (armed_) return;
    std::lock_guard lock(mutex_);
    if (feed_) feed_->OnStreamPacket(track, packet);
}

void PacketTap::End(int track)
{
    if (armed_) return;
    std::lock_guard lock(mutex_);
    if (feed_) feed_->OnStreamEnd(track);
}

}  // namespace quarn
