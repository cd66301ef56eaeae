// The reader's demuxer: the program stream's packets into the queues, placed on the graph's
// continuous timeline by the navigation packets, with the chosen audio stream's packets only.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <dvdnav/dvdnav.h>
#include <dvdread/nav_read.h>
}

#include "base/Log.h"
#include "media/graph/DvdReader.h"

namespace quarn {

namespace {

// A VOBU lasts under a second and a quarter; one whose times say more than this is garbage.
constexpr int64_t kLongestVobu90k = 5 * 90000;
// How far a packet's time may lie outside its VOBU's span: multiplexers put sound and
// subpictures some way ahead of or behind the pictures, never seconds.
constexpr int64_t kPacketSpread90k = 2 * 90000;

int64_t PesTimestamp(const uint8_t* p)
{
    return (static_cast<int64_t>(p[0] & 0x0e) << 29) | (p[1] << 22) | ((p[2] & 0xfe) << 14) |
           (p[3] << 7) | (p[4] >> 1);
}

enum AudioFamily { kAnyAudio, kAc3Audio, kDtsAudio, kLpcmAudio, kMpegAudio };

AudioFamily FamilyOf(DVD_AUDIO_FORMAT format)
{
    switch (format) {
    case DVD_AudioFormat_AC3: return kAc3Audio;
    case DVD_AudioFormat_DTS: return kDtsAudio;
    case DVD_AudioFormat_LPCM: return kLpcmAudio;
    case DVD_AudioFormat_MPEG1:
    case DVD_AudioFormat_MPEG1_DRC:
    case DVD_AudioFormat_MPEG2:
    case DVD_AudioFormat_MPEG2_DRC: return kMpegAudio;
    default: return kAnyAudio;
    }
}

}  // namespace

void DvdReader::ChooseAudio(int logical, int physical)
{
    audioPhysical_ = physical < 0 ? -1 : physical;
    audioFamily_ = kAnyAudio;
    // Menus carry their own audio attributes: there any family with the number will do.
    const DvdTitleSetFacts* set = context_.disc.TitleSet(readerTitleSet_);
    if (readerDomain_ == DVD_DOMAIN_Title && set && logical >= 0 && logical < static_cast<int>(set->audio.size())) {
        audioFamily_ = FamilyOf(set->audio[static_cast<size_t>(logical)].AudioFormat);
    }
}

int DvdReader::LogicalAudio(int physical) const
{
    const DvdTitleFacts* title = ReaderTitle();
    if (!title || physical < 0) return physical;
    if (title->HasAudio(selectedAudio_) && title->audioPhysical[selectedAudio_] == physical) return selectedAudio_;
    for (int a : title->audioStreams) {
        if (title->audioPhysical[a] == physical) return a;
    }
    return physical;
}

// id: an MPEG audio stream id (0xC0-0xC7) or a private stream's sub-id.
bool DvdReader::IsChosenAudio(int id) const
{
    int family = kAnyAudio;
    if (id >= 0xC0 && id <= 0xC7) family = kMpegAudio;
    else if (id >= 0x80 && id <= 0x87) family = kAc3Audio;
    else if (id >= 0x88 && id <= 0x8F) family = kDtsAudio;
    else if (id >= 0xA0 && id <= 0xA7) family = kLpcmAudio;
    else return false;
    return (id & 7) == audioPhysical_ && (audioFamily_ == kAnyAudio || audioFamily_ == family);
}

// A private stream's packet of a tapped stream; payload starts at its sub-id.
void DvdReader::DeliverTapped(int track, int64_t pts, const uint8_t* payload, int size)
{
    const int sub = payload[0];
    const int64_t time = pts < 0 ? -1 : pts * 1000 / 9;
    if (sub >= 0x20 && sub <= 0x3F) {
        if (size > 1) context_.tap.Deliver(track, {time, -1, -1, payload + 1, size - 1});
        return;
    }
    // AC-3, DTS and LPCM: a frame count and where the first frame starts, then the data (LPCM's
    // with 3 bytes of its own first).
    if (size <= 4) return;
    int32_t unitOffset = -1;
    const int pointer = (payload[2] << 8) | payload[3];
    if (sub >= 0x80 && sub <= 0x8F && payload[1] > 0 && pointer >= 1 && pointer - 1 < size - 4) unitOffset = pointer - 1;
    if (sub >= 0xA0 && sub <= 0xA7 && payload[1] > 0 && pointer >= 4 && pointer - 1 < size - 4) unitOffset = pointer - 4;
    context_.tap.Deliver(track, {time, -1, unitOffset, payload + 4, size - 4});
}

void DvdReader::RouteTappedStreams()
{
    std::fill(std::begin(tapRoute_), std::end(tapRoute_), -1);
    tapTitle_ = readerTitle_;
    tapDomain_ = readerDomain_;
    const std::vector<TappedStream> streams = context_.tap.Streams(tapVersion_);
    const DvdTitleFacts* title = ReaderTitle();
    const DvdTitleSetFacts* set = context_.disc.TitleSet(readerTitleSet_);
    if (!title || !set || readerDomain_ != DVD_DOMAIN_Title) return;
    for (const TappedStream& s : streams) {
        if (s.kind == TappedStream::kAudio && title->HasAudio(s.logical) &&
            s.logical < static_cast<int>(set->audio.size())) {
            const int physical = title->audioPhysical[s.logical];
            int id = -1;
            switch (FamilyOf(set->audio[static_cast<size_t>(s.logical)].AudioFormat)) {
            case kAc3Audio: id = 0x80 + physical; break;
            case kDtsAudio: id = 0x88 + physical; break;
            case kLpcmAudio: id = 0xA0 + physical; break;
            case kMpegAudio: id = 0xC0 + physical; break;
            default: break;
            }
            if (id >= 0) tapRoute_[id] = s.track;
        } else if (s.kind == TappedStream::kVideo) {
            tapRoute_[0xE0] = s.track;
        } else if (s.kind == TappedStream::kSubpicture && s.logical >= 0 && s.logical < 32 &&
                   title->subpicturePhysical[s.logical] >= 0) {
            tapRoute_[0x20 + title->subpicturePhysical[s.logical]] = s.track;
        }
    }
}

void DvdReader::EndTappedStreams()
{
    // Routes of an earlier tap belong to a feed that is gone.
    if (tapVersion_ == context_.tap.Version()) {
        std::vector<int> ended;
        for (int track : tapRoute_) {
            if (track >= 0 && std::find(ended.begin(), ended.end(), track) == ended.end()) ended.push_back(track);
        }
        for (int track : ended) context_.tap.End(track);
    }
    std::fill(std::begin(tapRoute_), std::end(tapRoute_), -1);
    tapTitle_ = tapDomain_ = -1;  // routed again at the next packet
}

int DvdReader::TappedTrack(int id)
{
    // After a jump by time, until the place landed on is taken: a landing past the time is
    // jumped away from again, and its packets are no part of what follows.
    if (seekCheck_.active) return -1;
    if (context_.tap.Version() != tapVersion_ || readerTitle_ != tapTitle_ || readerDomain_ != tapDomain_) RouteTappedStreams();
    return id >= 0 && id < 256 && readerDomain_ == DVD_DOMAIN_Title ? tapRoute_[id] : -1;
}

void DvdReader::OnNav(const uint8_t* pack)
{
    pci_t pci;
    dsi_t dsi;
    navRead_PCI(&pci, const_cast<unsigned char*>(pack) + 0x2d);
    navRead_DSI(&dsi, const_cast<unsigned char*>(pack) + 0x407);
    // Within a cell each navigation packet names its own sector, the one the packet before it
    // links to. One that names another is not this place's (a copy from elsewhere in a bad
    // rip, or garbage): its times, address and links are another VOBU's, and the navigator,
    // which follows them, would skip or repeat part of the title. The VOBU's own packets are
    // read past it (ReadPastMisplacedNav).
    const int64_t expected = expectedNavSector_;
    expectedNavSector_ = -1;
    const bool misplaced = expected >= 0 && dsi.dsi_gi.nv_pck_lbn != expected && readerDomain_ == DVD_DOMAIN_Title;
    const uint32_t link = dsi.vobu_sri.next_vobu & 0x3fffffff;
    if (!misplaced && link != 0 && link != 0x3fffffff) expectedNavSector_ = int64_t{dsi.dsi_gi.nv_pck_lbn} + link;
    const int64_t start = pci.pci_gi.vobu_s_ptm;
    const int64_t end = pci.pci_gi.vobu_e_ptm;
    const int64_t pictureEnd = videoEnd_.End();  // of the previous VOBU
    videoEnd_.Restart();
    lastNavGarbled_ = misplaced || end <= start || end - start > kLongestVobu90k;
    if (lastNavGarbled_) {
        // Garbage where the VOBU's times should be: its packets follow the ones before on the
        // timeline, and the VOBU says nothing of the title's time. Counted as damage.
        if (readerDomain_ == DVD_DOMAIN_Title) {
            ++garbledNavPacks_;
            qCInfo(lcGraph) << "navigation pack with garbled times in title" << readerTitle_ << "near"
                            << readEnd90k_ / 90000.0 << "s";
            damageTitle_ = readerTitle_;
            if (damageTitleTime90k_ < 0) damageTitleTime90k_ = std::max<int64_t>(0, readEnd90k_);
        }
        // The last good VOBU's place goes on; with none since the title started or a jump,
        // the first timestamp read is where the reading stands (the title's start at first).
        if (tieNext_ || vobuTitleTime90k_ < 0) {
            const int64_t from = tieNext_ ? (seekCheck_.active ? seekCheck_.from90k : 0) : std::max<int64_t>(0, readEnd90k_);
            vobuTitleTime90k_ = readerDomain_ == DVD_DOMAIN_Title ? from : -1;
            vobuStartRaw_ = -1;
            seekCheck_.active = false;
        }
        lastVobuEnd90k_ = -1;
        if (misplaced) ReadPastMisplacedNav(static_cast<uint32_t>(expected));
        return;
    }
    if (seekCheck_.active && readerDomain_ == DVD_DOMAIN_Title && seekCheck_.cellFixes < 2 &&
        PutNavigatorInCellOf(dsi.dsi_gi.nv_pck_lbn)) {
        ++seekCheck_.cellFixes;
        tieNext_ = true;
        return;
    }
    // Title-relative time: the cell's start in its program chain plus the time into the cell.
    vobuTitleTime90k_ = -1;
    if (readerDomain_ == DVD_DOMAIN_Title) {
        int32_t title = 0;
        int32_t pgcn = 0;
        int32_t pgn = 0;
        if (dvdnav_current_title_program(nav_, &title, &pgcn, &pgn) == DVDNAV_STATUS_OK) {
            // The cell the VOBU says it belongs to: after a jump by time the navigator may
            // still name the cell before it when the VOBU is a cell's first.
            const int cell = context_.disc.CellOf(readerTitleSet_, pgcn, dsi.dsi_gi.vobu_vob_idn, dsi.dsi_gi.vobu_c_idn,
                                          readerCell_);
            const dvd_time_t& t = dsi.dsi_gi.c_eltm;
            vobuTitleTime90k_ = context_.disc.CellStart90k(readerTitleSet_, pgcn, cell > 0 ? cell : readerCell_) +
                                DvdTime90k(t.hour, t.minute, t.second, t.frame_u);
            // A time in the cell past the title's end is garbage, not a place.
            const DvdTitleFacts* facts = context_.disc.Title(readerTitle_);
            if (facts && vobuTitleTime90k_ > facts->duration90k + 90000) vobuTitleTime90k_ = -1;
        }
    }
    int64_t beforeTarget90k = 0;  // what a jump to a time reads before it: not shown
    if (seekCheck_.active && vobuTitleTime90k_ >= 0) {
        // Landed after the time: aim earlier (twice as far each try, at last the title's start).
        if (vobuTitleTime90k_ > seekCheck_.target90k && seekCheck_.from90k > 0 && seekCheck_.tries < 4) {
            ++seekCheck_.tries;
            seekCheck_.from90k = std::max<int64_t>(0, seekCheck_.from90k - (90000LL << seekCheck_.tries));
            if (seekCheck_.tries == 4) seekCheck_.from90k = 0;
            if (JumpToTitleTime(nav_, readerTitle_, seekCheck_.from90k)) {
                tieNext_ = true;
                return;
            }
        }
        seekCheck_.active = false;
        beforeTarget90k = std::max<int64_t>(0, seekCheck_.target90k - vobuTitleTime90k_);
    }
    if (tieNext_) {
        // After a jump, a new title set or a still: continue where the timeline ended. After a
        // jump to a time, the picture at that time is the one that continues it.
        offset90k_ = TieAt90k() - start - beforeTarget90k;
        tieNext_ = false;
    } else if (lastVobuEnd90k_ >= 0 && start != lastVobuEnd90k_) {
        // Cells joined: the new one's first picture follows the last one read. The previous
        // VOBU's end time may run past that picture (by the tail of the sound) or stop short
        // of it; within a frame it is the pictures that count, so none is doubled or lost.
        int64_t joinAt = lastVobuEnd90k_;
        if (pictureEnd >= 0 && std::llabs(pictureEnd - lastVobuEnd90k_) < videoEnd_.Period()) joinAt = pictureEnd;
        offset90k_ += joinAt - start;
    }
    lastVobuEnd90k_ = end;
    vobuStartRaw_ = start;
    if (vobuTitleTime90k_ >= 0) {
        // Past damage: what lies between the last good VOBU and this one was lost.
        if (damageFrom90k_ >= 0 && vobuTitleTime90k_ > damageFrom90k_) lost90k_ += vobuTitleTime90k_ - damageFrom90k_;
        damageFrom90k_ = -1;
        readEnd90k_ = vobuTitleTime90k_ + std::max<int64_t>(0, end - start);
    }
    ReportButtons();
}

int64_t DvdReader::FirstNavSector()
{
    uint32_t position = 0;
    uint32_t length = 0;
    const int pgcn = TitleProgramChain();
    if (pgcn == 0 || dvdnav_get_position(nav_, &position, &length) != DVDNAV_STATUS_OK) return -1;
    return context_.disc.SectorAtPosition(readerTitleSet_, pgcn, position);
}

bool DvdReader::PutNavigatorInCellOf(uint32_t sector)
{
    const int pgcn = TitleProgramChain();
    if (pgcn == 0) return false;
    const DvdDisc::SectorPlace place = context_.disc.PlaceOfSector(readerTitleSet_, pgcn, sector, readerCell_);
    if (place.cell == 0 || place.cell == readerCell_ || place.position < 0) return false;
    qCDebug(lcGraph) << "the navigator holds cell" << readerCell_ << "reading cell" << place.cell << "of title"
                     << readerTitle_ << "after a jump by time: put in its cell";
    return dvdnav_sector_search(nav_, place.position, SEEK_SET) == DVDNAV_STATUS_OK;
}

// Where what follows a jump, a still or a stop begins on the timeline: after what was read, but
// never in the clock's past (a menu waited at, a stop, a fast run the decoders lagged behind), or
// its pictures would race to catch up, skipping the title's start in effect. After a flush
// nothing read is left queued: it begins now (after what the data feed was given), or a
// restarted clock would wait for the old timeline's end. Conversions take every picture as it
// comes and keep the timeline as read.
int64_t DvdReader::TieAt90k()
{
    constexpr int64_t kLead90k = 9000;  // for the first picture's decoding
    const bool afterFlush = tieAfterFlush_;
    tieAfterFlush_ = false;
    if (context_.clock.Converting() || context_.clock.DeliveryHeld()) {
        return timelineEnd90k_;  // converting, or delivery held for a run about to start
    }
    int64_t streamNow90k = 0;
    if (!context_.clock.StreamNow90k(streamNow90k)) return timelineEnd90k_;
    const int64_t fed90k = context_.clock.DeliveredUpTo() * 9 / 1000 + kLead90k;
    const int64_t at = std::max({PlaybackClock::kTimelineStart90k, streamNow90k + kLead90k, fed90k});
    return afterFlush ? at : std::max(timelineEnd90k_, at);
}

void DvdReader::Demux(const uint8_t* pack, int32_t length)
{
    if (length < 14 || pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA) return;
    int pos = 14 + (pack[13] & 7);
    while (pos + 6 <= length && !abandonBlock_) {
        if (pack[pos] != 0 || pack[pos + 1] != 0 || pack[pos + 2] != 1) return;
        const int id = pack[pos + 3];
        const int size = (pack[pos + 4] << 8) | pack[pos + 5];
        const int next = pos + 6 + size;
        if (next > length) return;
        if (id == 0xE0 || id == 0xBD || (id >= 0xC0 && id <= 0xC7)) {
            if (pos + 9 > next) return;
            const int headerLength = pack[pos + 8];
            const int payload = pos + 9 + headerLength;
            if (payload > next) return;
            int64_t pts = -1;
            if ((pack[pos + 7] & 0x80) && headerLength >= 5) pts = PesTimestamp(pack + pos + 9);
            if (pts >= 0 && readerDomain_ == DVD_DOMAIN_Title && vobuStartRaw_ >= 0 && lastVobuEnd90k_ >= 0 &&
                (pts < vobuStartRaw_ - kPacketSpread90k || pts > lastVobuEnd90k_ + kPacketSpread90k)) {
                // A packet from elsewhere in the title (a bad copy): its data and time belong
                // to another place, where it would corrupt a picture or stretch the timeline.
                ++misplacedPackets_;
                qCDebug(lcGraph) << "packet out of place in title" << readerTitle_ << "near" << readEnd90k_ / 90000.0 << "s";
                damageTitle_ = readerTitle_;
                if (damageTitleTime90k_ < 0) damageTitleTime90k_ = std::max<int64_t>(0, readEnd90k_);
                pos = next;
                continue;
            }
            if (pts >= 0 && vobuStartRaw_ < 0) {
                // After garbled VOBU times: this timestamp continues the timeline.
                vobuStartRaw_ = pts;
                if (tieNext_) {
                    offset90k_ = TieAt90k() - pts;
                    tieNext_ = false;
                }
            }
            DvdItem item;
            item.pts = pts < 0 ? -1 : pts + offset90k_;
            if (pts >= 0 && item.pts > timelineEnd90k_) timelineEnd90k_ = item.pts;
            // Sound may begin a little before its VOBU: it counts from the title's start then.
            if (pts >= 0 && vobuTitleTime90k_ >= 0) {
                item.titleTime = std::max<int64_t>(0, vobuTitleTime90k_ + (pts - vobuStartRaw_));
            }
            if (id == 0xE0) {
                if (const int track = TappedTrack(0xE0); track >= 0) {
                    context_.tap.Deliver(track, {item.pts < 0 ? -1 : item.pts * 1000 / 9, item.titleTime, -1, pack + payload,
                                                 next - payload});
                }
                videoEnd_.Feed(pack + payload, next - payload, pts);
                item.streamId = 0xE0;
                if (context_.copying) {
                    // Nothing is decoded: the pictures' pipeline only passes the title's time on,
                    // twice a second.
                    if (item.titleTime < 0 || std::llabs(item.titleTime - copyTimeSaid90k_) < 45000) {
                        if (readerDomain_ == DVD_DOMAIN_Title) titleRead_ = true;
                    } else {
                        copyTimeSaid90k_ = item.titleTime;
                        PushVideo(std::move(item));
                    }
                } else {
                    item.data.assign(pack + payload, pack + next);
                    PushVideo(std::move(item));
                }
            } else if (id >= 0xC0) {
                if (const int track = TappedTrack(id); track >= 0) {
                    context_.tap.Deliver(track, {item.pts < 0 ? -1 : item.pts * 1000 / 9, -1, -1, pack + payload,
                                                 next - payload});
                }
                if (IsChosenAudio(id) && !context_.copying) {
                    item.streamId = id;
                    item.data.assign(pack + payload, pack + next);
                    PushAudio(std::move(item));
                }
            } else if (payload < next) {
                const int sub = pack[payload];
                if (const int track = TappedTrack(sub); track >= 0) DeliverTapped(track, item.pts, pack + payload, next - payload);
                int skip = 0;
                // AC-3 and DTS lose their 4-byte header; LPCM keeps 3 bytes of its own.
                if (IsChosenAudio(sub) && !context_.copying) skip = 4;
                if (sub >= 0x20 && sub <= 0x3F && (sub & 0x1f) == spuPhysical_ && payload + 1 < next && !context_.copying) {
                    item.streamId = 0xBD00 | sub;
                    item.data.assign(pack + payload + 1, pack + next);
                    item.titleTime = -1;  // subpictures carry no picture timing
                    PushVideo(std::move(item));
                    skip = 0;
                }
                if (skip && payload + skip <= next) {
                    // AC-3 and DTS: the packet's time is its first frame's, which may start
                    // after the tail of a frame begun in an earlier packet.
                    if (sub >= 0x80 && sub <= 0x8F && payload + 4 <= next && pack[payload + 1] > 0) {
                        const int pointer = (pack[payload + 2] << 8) | pack[payload + 3];
                        if (pointer >= 1 && payload + skip + pointer - 1 < next) item.unitOffset = pointer - 1;
                    }
                    // LPCM: where the first whole frame starts among the samples (after the
                    // stream's own 3 header bytes), for a decoder that starts in this packet.
                    if (sub >= 0xA0 && sub <= 0xA7 && payload + 4 <= next && pack[payload + 1] > 0) {
                        const int pointer = (pack[payload + 2] << 8) | pack[payload + 3];
                        if (pointer >= 4 && payload + skip + pointer - 1 < next) item.unitOffset = pointer - 4;
                    }
                    item.streamId = 0xBD00 | sub;
                    item.data.assign(pack + payload + skip, pack + next);
                    PushAudio(std::move(item));
                }
            }
        }
        pos = next;
    }
}

}  // namespace quarn
