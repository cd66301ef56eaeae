// The DVD graph's reader thread: libdvdnav's event loop, navigator commands, the program-stream
// demuxer and the continuous timeline.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

extern "C" {
#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_types.h>
#include <dvdread/nav_read.h>
}

#include "base/Log.h"
#include "media/clock/CBaseReferenceClock.h"
#include "media/graph/DvdGraph.h"

namespace quarn {

namespace {

// Non-data events in a row before the disc is taken as looping without end.
constexpr int kEventBudget = 100000;
// Read errors in a row before what is left of the title is given up: each one skips further
// ahead (a sector at first, then twice as far every few errors, up to kLongestSkip).
constexpr int kErrorBudget = 64;
constexpr int32_t kLongestSkip = 4096;  // sectors: 8 MiB
// A VOBU lasts under a second and a quarter; one whose times say more than this is garbage.
constexpr int64_t kLongestVobu90k = 5 * 90000;
// A VOBU of a second at the highest DVD rate is about 620 sectors.
constexpr uint32_t kLongestVobuSectors = 2048;
// How far a packet's time may lie outside its VOBU's span: multiplexers put sound and
// subpictures some way ahead of or behind the pictures, never seconds.
constexpr int64_t kPacketSpread90k = 2 * 90000;

void ReadLog(void*, dvd_logger_level_t level, const char* format, va_list args)
{
    LogDvdLibrary(level, format, args);
}

int64_t PesTimestamp(const uint8_t* p)
{
    return (static_cast<int64_t>(p[0] & 0x0e) << 29) | (p[1] << 22) | ((p[2] & 0xfe) << 14) |
           (p[3] << 7) | (p[4] >> 1);
}

}  // namespace

bool DvdGraph::Interrupted() const
{
    return stopThreads_ || commandPending_;
}

bool DvdGraph::RunCommands(bool betweenBlocks)
{
    bool ran = false;
    for (;;) {
        std::packaged_task<HRESULT(dvdnav_s*)> task;
        {
            std::lock_guard lock(commandMutex_);
            // Inside a block only commands that do not jump: a jump there upsets the navigator.
            if (commands_.empty() || (!betweenBlocks && commands_.front().jump)) {
                commandPending_ = !commands_.empty() && betweenBlocks;
                return ran;
            }
            task = std::move(commands_.front().task);
            commands_.pop_front();
            commandPending_ = !commands_.empty();
        }
        task(nav_);
        ran = true;
    }
}

bool DvdGraph::JumpPending()
{
    std::lock_guard lock(commandMutex_);
    return !commands_.empty() && commands_.front().jump;
}

void DvdGraph::Flush(bool restart)
{
    {
        // Waits for a delivery in progress: a picture that passed its checks just before a jump
        // must not reach the feed after the jump.
        std::scoped_lock delivering(videoDeliveryMutex_, audioDeliveryMutex_);
        ++generation_;
    }
    videoEnd_.Reset();
    titleRead_ = false;
    DvdItem flush;
    flush.kind = DvdItem::kFlush;
    flush.code = restart ? 1 : 0;
    videoQueue_.Flush(flush);
    audioQueue_.Flush(flush);
    tieNext_ = true;
    tieAfterFlush_ = true;
    // What the reader still holds of the block under way (waiting for room in a queue while a
    // command ran) belongs to what was flushed: pushed now, a stop's old sound would wait for
    // its time on the new timeline and hold the new title's pictures back.
    abandonBlock_ = true;
    clockChanged_.notify_all();
}

// Waits for room, serving commands meanwhile. False when a command flushed the queues (the
// item belonged to what was flushed) or the graph stops.
bool DvdGraph::PushTo(DvdPacketQueue& queue, DvdItem& item)
{
    while (!stopThreads_ && !abandonBlock_) {
        if (queue.Push(item, [this] { return stopThreads_ || (commandPending_ && !JumpPending()) || JumpPending(); })) {
            return true;
        }
        if (JumpPending()) {
            // The jump runs between blocks and flushes what this block still holds.
            abandonBlock_ = true;
            return false;
        }
        RunCommands(false);
    }
    return false;
}

// An event that is announced when the pictures before it have been presented. Leaving a
// title read since the last jump (for another title or a menu, as the disc goes on) ends its
// streams first: both decoders pass the end on once they have delivered all that was read of
// it. After a jump the title left was flushed, not ended: its streams go on elsewhere. The
// stop ends the title being read in any case. Called before the reader's state takes the
// change.
bool DvdGraph::PushEvent(int32_t code, intptr_t param1, intptr_t param2)
{
    const bool inTitle = readerDomain_ == DVD_DOMAIN_Title && readerTitle_ > 0;
    const bool stops = code == EC_DVD_DOMAIN_CHANGE && param1 == DVD_DOMAIN_Stop;
    const bool leaves = (code == EC_DVD_DOMAIN_CHANGE && param1 != DVD_DOMAIN_Title) ||
                        (code == EC_DVD_TITLE_CHANGE && param1 != readerTitle_);
    if (inTitle && (stops || (leaves && titleRead_))) PushStreamEnds();
    if (code == EC_DVD_DOMAIN_CHANGE || code == EC_DVD_TITLE_CHANGE) titleRead_ = false;
    DvdItem item;
    item.kind = DvdItem::kEvent;
    item.code = code;
    item.param1 = param1;
    item.param2 = param2;
    videoQueue_.PushNow(std::move(item));
    return true;
}

void DvdGraph::PushStreamEnds()
{
    DvdItem end;
    end.kind = DvdItem::kEnd;
    videoQueue_.PushNow(end);
    audioQueue_.PushNow(end);
}

bool DvdGraph::PushVideo(DvdItem item)
{
    if (readerDomain_ == DVD_DOMAIN_Title) titleRead_ = true;
    return PushTo(videoQueue_, item);
}

bool DvdGraph::PushAudio(DvdItem item)
{
    if (readerDomain_ == DVD_DOMAIN_Title) titleRead_ = true;
    return PushTo(audioQueue_, item);
}

int DvdGraph::CurrentDomain() const
{
    if (dvdnav_is_domain_fp(nav_)) return DVD_DOMAIN_FirstPlay;
    if (dvdnav_is_domain_vmgm(nav_)) return DVD_DOMAIN_VideoManagerMenu;
    if (dvdnav_is_domain_vtsm(nav_)) return DVD_DOMAIN_VideoTitleSetMenu;
    if (dvdnav_is_domain_vts(nav_)) return DVD_DOMAIN_Title;
    return DVD_DOMAIN_Stop;
}

const DvdTitleFacts* DvdGraph::ReaderTitle() const
{
    return readerDomain_ == DVD_DOMAIN_Title ? disc_.Title(readerTitle_) : nullptr;
}

namespace {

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

void DvdGraph::ChooseAudio(int logical, int physical)
{
    audioPhysical_ = physical < 0 ? -1 : physical;
    audioFamily_ = kAnyAudio;
    // Menus carry their own audio attributes: there any family with the number will do.
    const DvdTitleSetFacts* set = disc_.TitleSet(readerTitleSet_);
    if (readerDomain_ == DVD_DOMAIN_Title && set && logical >= 0 && logical < static_cast<int>(set->audio.size())) {
        audioFamily_ = FamilyOf(set->audio[static_cast<size_t>(logical)].AudioFormat);
    }
}

int DvdGraph::LogicalAudio(int physical) const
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
bool DvdGraph::IsChosenAudio(int id) const
{
    int family = kAnyAudio;
    if (id >= 0xC0 && id <= 0xC7) family = kMpegAudio;
    else if (id >= 0x80 && id <= 0x87) family = kAc3Audio;
    else if (id >= 0x88 && id <= 0x8F) family = kDtsAudio;
    else if (id >= 0xA0 && id <= 0xA7) family = kLpcmAudio;
    else return false;
    return (id & 7) == audioPhysical_ && (audioFamily_ == kAnyAudio || audioFamily_ == family);
}

void DvdGraph::ReaderLoop()
{
    int quietEvents = 0;
    int errors = 0;
    while (!stopThreads_) {
        RunCommands();
        ScanBackwards();
        const bool idle = !running_ || stillActive_ || atStop_;
        if (idle) {
            std::unique_lock lock(clockMutex_);
            clockChanged_.wait_for(lock, std::chrono::milliseconds(20),
                                   [this] { return stopThreads_ || commandPending_; });
            continue;
        }
        uint8_t* block = nullptr;
        uint8_t buffer[DVD_VIDEO_LB_LEN];
        block = buffer;
        int32_t event = 0;
        int32_t length = 0;
        if (dvdnav_get_next_cache_block(nav_, &block, &event, &length) != DVDNAV_STATUS_OK) {
            // A failed read may still have lent a cache block; a block kept keeps the whole
            // cache from being freed with the navigator.
            if (block != buffer) dvdnav_free_cache_block(nav_, block);
            if (!SkipUnreadable(++errors)) {
                GiveUpReading();
                errors = 0;
            }
            continue;
        }
        if (errors > 0 && event == DVDNAV_BLOCK_OK) errors = 0;
        if (event == DVDNAV_BLOCK_OK || event == DVDNAV_NAV_PACKET) {
            quietEvents = 0;
        } else if (++quietEvents > kEventBudget) {
            // The disc's navigation goes round without data: it ends here.
            GiveUpReading();
            PostEvent(EC_DVD_ERROR, DVD_ERROR_Unexpected, 0);
            quietEvents = 0;
            continue;
        }
        abandonBlock_ = false;
        HandleBlock(event, block, length);
        if (block != buffer) dvdnav_free_cache_block(nav_, block);
    }
}

// A block that cannot be read (or a VOBU start that holds no navigation packet): skip ahead,
// further the longer the damage lasts, as players do. False when the title cannot go on.
bool DvdGraph::SkipUnreadable(int errors)
{
    if (errors > kErrorBudget) return false;
    const int32_t step = std::min<int32_t>(kLongestSkip, 1 << std::min(12, (errors - 1) / 4));
    if (dvdnav_sector_search(nav_, step, SEEK_CUR) != DVDNAV_STATUS_OK) {
        // Past the end of what can be searched: the rest of the title, if any, is another
        // program chain's; give up on this one.
        return false;
    }
    skippedDamage_ = true;
    qCInfo(lcGraph) << "unreadable sectors: skipped" << step << "in domain" << readerDomain_ << "title" << readerTitle_;
    // What a title loses is counted; a menu's damage costs no converted picture.
    if (readerDomain_ != DVD_DOMAIN_Title) return true;
    skippedSectors_ += static_cast<uint32_t>(step);
    if (damageFrom90k_ < 0) damageFrom90k_ = std::max<int64_t>(0, readEnd90k_);
    if (damageTitleTime90k_ < 0) damageTitleTime90k_ = damageFrom90k_;
    damageTitle_ = readerTitle_;
    return true;
}

void DvdGraph::ReadPastMisplacedNav(uint32_t sector)
{
    int32_t title = 0;
    int32_t pgcn = 0;
    int32_t pgn = 0;
    if (dvdnav_current_title_program(nav_, &title, &pgcn, &pgn) != DVDNAV_STATUS_OK) return;
    const DvdDisc::VobuPlace place = disc_.PlaceOfVobu(readerTitleSet_, pgcn, sector);
    if (place.end <= sector || place.end - sector > kLongestVobuSectors) return;
    if (directTitleSet_ != readerTitleSet_) {
        if (directFile_) DVDCloseFile(directFile_);
        directFile_ = nullptr;
        directTitleSet_ = readerTitleSet_;
        if (!directReader_) {
            dvd_logger_cb logger{ReadLog};
            directReader_ = DVDOpen2(nullptr, &logger, path_.c_str());
        }
        if (directReader_) directFile_ = DVDOpenFile(directReader_, readerTitleSet_, DVD_READ_TITLE_VOBS);
    }
    uint8_t pack[DVD_VIDEO_LB_LEN];
    for (uint32_t at = sector + 1; at < place.end; ++at) {
        if (!directFile_ || DVDReadBlocks(directFile_, static_cast<int>(at), 1, pack) != 1) {
            skippedSectors_ += place.end - at;
            if (damageFrom90k_ < 0) damageFrom90k_ = std::max<int64_t>(0, readEnd90k_);
            break;
        }
        abandonBlock_ = false;
        Demux(pack, DVD_VIDEO_LB_LEN);
    }
    if (place.nextPosition >= 0 && dvdnav_sector_search(nav_, place.nextPosition, SEEK_SET) == DVDNAV_STATUS_OK) {
        skippedDamage_ = true;  // the channel hop keeps what was read
        return;
    }
    // The chain's last VOBU: its title ends here (the navigator could only follow the
    // packet's links elsewhere).
    EndTitleHere();
}

// The title ends where the damage is: what was read goes out first, then the stop.
void DvdGraph::GiveUpReading()
{
    if (readerDomain_ == DVD_DOMAIN_Title) {
        damageTitle_ = readerTitle_;
        ++giveUps_;
        qCWarning(lcGraph) << "title" << readerTitle_ << "cannot be read past" << readEnd90k_ / 90000.0 << "s: it ends there";
        if (damageTitleTime90k_ < 0) damageTitleTime90k_ = std::max<int64_t>(0, readEnd90k_);
    }
    EndTitleHere();
    PostEvent(EC_DVD_WARNING, DVD_WARNING_Read, 0);
}

void DvdGraph::EndTitleHere()
{
    ++readStops_;
    damageFrom90k_ = -1;
    PushEvent(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_Stop);
    readerDomain_ = DVD_DOMAIN_Stop;
    readerTitle_ = readerChapter_ = 0;
    atStop_ = true;
}

void DvdGraph::HandleBlock(int32_t event, uint8_t* block, int32_t length)
{
    switch (event) {
    case DVDNAV_BLOCK_OK:
        Demux(block, length);
        break;
    case DVDNAV_NAV_PACKET:
        OnNav(block);
        break;
    case DVDNAV_STILL_FRAME:
        OnStill(reinterpret_cast<dvdnav_still_event_t*>(block)->length);
        break;
    case DVDNAV_WAIT:
        OnWait();
        break;
    case DVDNAV_VTS_CHANGE:
        expectedNavSector_ = -1;
        tieNext_ = true;
        OnCellChange();
        break;
    case DVDNAV_CELL_CHANGE:
        readerCell_ = reinterpret_cast<dvdnav_cell_change_event_t*>(block)->cellN;
        expectedNavSector_ = -1;
        OnCellChange();
        if (!ProgramChainPlayable()) {
            // Damaged cells: the navigator would abort the process at the cell's end.
            GiveUpReading();
            break;
        }
        // A title's pre-commands and the cell commands before this cell have run by now.
        KeepHeldStreams();
        break;
    case DVDNAV_HOP_CHANNEL:
        expectedNavSector_ = -1;
        // A skip over damage keeps what was read before it; the timeline closes the gap.
        if (skippedDamage_) skippedDamage_ = false;
        else Flush();
        break;
    case DVDNAV_AUDIO_STREAM_CHANGE: {
        const auto* change = reinterpret_cast<dvdnav_audio_stream_change_event_t*>(block);
        const int logical = LogicalAudio(change->physical);
        ChooseAudio(logical, change->physical);
        if (logical != readerAudio_ && logical >= 0) {
            readerAudio_ = logical;
            chosenAudio_ = logical;
            PushEvent(EC_DVD_AUDIO_STREAM_CHANGE, logical);
        }
        KeepHeldStreams();
        break;
    }
    case DVDNAV_SPU_STREAM_CHANGE: {
        const auto* change = reinterpret_cast<dvdnav_spu_stream_change_event_t*>(block);
        const int physical = change->physical_wide;
        spuPhysical_ = physical < 0 ? -1 : (physical & 0x1f);
        const bool on = physical >= 0 && !(physical & 0x80);
        const int raw = dvdnav_get_active_spu_stream(nav_);
        const int logical = raw < 0 ? 0 : (raw & 0x1f);
        if (logical != readerSpu_ || on != readerSpuOn_) {
            readerSpu_ = logical;
            readerSpuOn_ = on;
            chosenSpu_ = logical;
            chosenSpuOn_ = on ? 1 : 0;
            PushEvent(EC_DVD_SUBPICTURE_STREAM_CHANGE, logical, on ? 1 : 0);
        }
        KeepHeldStreams();
        break;
    }
    case DVDNAV_HIGHLIGHT:
        ReportButtons();
        break;
    case DVDNAV_STOP: {
        PushEvent(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_Stop);
        readerDomain_ = DVD_DOMAIN_Stop;
        // The same title played again is announced again: the stop took it from what is presented.
        readerTitle_ = readerChapter_ = 0;
        atStop_ = true;  // read nothing more until Run; the next read starts from first play
        break;
    }
    case DVDNAV_SPU_CLUT_CHANGE: {
        DvdItem item;
        item.kind = DvdItem::kPalette;
        item.data.assign(block, block + 16 * sizeof(uint32_t));
        videoQueue_.PushNow(std::move(item));
        break;
    }
    default:
        break;  // NOP
    }
}

void DvdGraph::ReportButtons()
{
    // Highlight events also come spuriously after jumps: only a PCI with highlights counts.
    pci_t* pci = dvdnav_get_current_nav_pci(nav_);
    int buttons = 0;
    int32_t button = 0;
    if (pci && pci->hli.hl_gi.hli_ss != 0) {
        buttons = pci->hli.hl_gi.btn_ns;
        dvdnav_get_current_highlight(nav_, &button);
    }
    // The button's look travels with the pictures, so it changes where they do.
    DvdHighlight highlight;
    if (buttons > 0 && button >= 1 && button <= buttons && button <= 36) {
        const btni_t& b = pci->hli.btnit[button - 1];
        if (b.btn_coln >= 1 && b.btn_coln <= 3) {
            const uint32_t palette = pci->hli.btn_colit.btn_coli[b.btn_coln - 1][0];  // selection colours
            highlight.on = true;
            highlight.x0 = static_cast<int>(b.x_start);
            highlight.y0 = static_cast<int>(b.y_start);
            highlight.x1 = static_cast<int>(b.x_end);
            highlight.y1 = static_cast<int>(b.y_end);
            for (int i = 0; i < 4; ++i) {
                highlight.clutIndex[i] = static_cast<uint8_t>((palette >> (16 + 4 * i)) & 0x0f);
                highlight.alpha[i] = static_cast<uint8_t>(((palette >> (4 * i)) & 0x0f) * 17);
            }
        }
    }
    if (!(highlight == reportedHighlight_)) {
        reportedHighlight_ = highlight;
        DvdItem item;
        item.kind = DvdItem::kHighlight;
        item.data.resize(sizeof highlight);
        std::memcpy(item.data.data(), &highlight, sizeof highlight);
        videoQueue_.PushNow(std::move(item));
    }
    if (buttons == reportedButtons_ && button == reportedButton_) return;
    reportedButtons_ = buttons;
    reportedButton_ = button;
    PushEvent(EC_DVD_BUTTON_CHANGE, buttons, button);
}

bool DvdGraph::ProgramChainPlayable()
{
    if (readerDomain_ != DVD_DOMAIN_Title) return true;
    int32_t title = 0;
    int32_t pgcn = 0;
    int32_t pgn = 0;
    if (dvdnav_current_title_program(nav_, &title, &pgcn, &pgn) != DVDNAV_STATUS_OK) return true;
    return disc_.PgcSane(readerTitleSet_, pgcn);
}

void DvdGraph::OnCellChange()
{
    const int domain = CurrentDomain();
    int32_t title = 0;
    int32_t part = 0;
    dvdnav_current_title_info(nav_, &title, &part);
    if (domain != readerDomain_) {
        PushEvent(EC_DVD_DOMAIN_CHANGE, domain);
        readerDomain_ = domain;
        if (domain != DVD_DOMAIN_Title) readerTitle_ = readerChapter_ = 0;
    }
    if (domain == DVD_DOMAIN_Title) {
        const DvdTitleFacts* facts = disc_.Title(title);
        readerTitleSet_ = facts ? facts->titleSet : 0;
        if (title != readerTitle_) {
            PushEvent(EC_DVD_TITLE_CHANGE, title, readerTitleSet_);
            readerTitle_ = title;
            readerChapter_ = 0;
        }
        if (part != readerChapter_) {
            readerChapter_ = part;
            PushEvent(EC_DVD_CHAPTER_START, part);
        }
    }
}

void DvdGraph::OnNav(const uint8_t* pack)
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
    // Title-relative time: the cell's start in its program chain plus the time into the cell.
    vobuTitleTime90k_ = -1;
    if (readerDomain_ == DVD_DOMAIN_Title) {
        int32_t title = 0;
        int32_t pgcn = 0;
        int32_t pgn = 0;
        if (dvdnav_current_title_program(nav_, &title, &pgcn, &pgn) == DVDNAV_STATUS_OK) {
            // The cell the VOBU says it belongs to: after a jump by time the navigator may
            // still name the cell before it when the VOBU is a cell's first.
            const int cell = disc_.CellOf(readerTitleSet_, pgcn, dsi.dsi_gi.vobu_vob_idn, dsi.dsi_gi.vobu_c_idn,
                                          readerCell_);
            const dvd_time_t& t = dsi.dsi_gi.c_eltm;
            vobuTitleTime90k_ = disc_.CellStart90k(readerTitleSet_, pgcn, cell > 0 ? cell : readerCell_) +
                                DvdTime90k(t.hour, t.minute, t.second, t.frame_u);
            // A time in the cell past the title's end is garbage, not a place.
            const DvdTitleFacts* facts = disc_.Title(readerTitle_);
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

// Where what follows a jump, a still or a stop begins on the timeline: after what was read, but
// never in the clock's past (a menu waited at, a stop, a fast run the decoders lagged behind), or
// its pictures would race to catch up, skipping the title's start in effect. After a flush
// nothing read is left queued: it begins now (after what the data feed was given), or a
// restarted clock would wait for the old timeline's end. Conversions take every picture as it
// comes and keep the timeline as read.
int64_t DvdGraph::TieAt90k()
{
    constexpr int64_t kLead90k = 9000;  // for the first picture's decoding
    const bool afterFlush = tieAfterFlush_;
    tieAfterFlush_ = false;
    if (converting_ || deliveryHeld_) {
        return timelineEnd90k_;  // converting, or delivery held for a run about to start
    }
    std::lock_guard lock(clockMutex_);
    if (!clock_ || !running_) return timelineEnd90k_;
    const int64_t now = pausedAt_ >= 0 ? pausedAt_ : clock_->GetTime();
    const int64_t streamNow90k = static_cast<int64_t>(static_cast<double>(now - baseTime_) * rate_.load() * 9 / 1000);
    const int64_t fed90k = deliveredUpTo100ns_ * 9 / 1000 + kLead90k;
    const int64_t at = std::max({kTimelineStart90k, streamNow90k + kLead90k, fed90k});
    return afterFlush ? at : std::max(timelineEnd90k_, at);
}

void DvdGraph::Demux(const uint8_t* pack, int32_t length)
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
                videoEnd_.Feed(pack + payload, next - payload, pts);
                item.streamId = 0xE0;
                item.data.assign(pack + payload, pack + next);
                PushVideo(std::move(item));
            } else if (id >= 0xC0) {
                if (IsChosenAudio(id)) {
                    item.streamId = id;
                    item.data.assign(pack + payload, pack + next);
                    PushAudio(std::move(item));
                }
            } else if (payload < next) {
                const int sub = pack[payload];
                int skip = 0;
                // AC-3 and DTS lose their 4-byte header; LPCM keeps 3 bytes of its own.
                if (IsChosenAudio(sub)) skip = 4;
                if (sub >= 0x20 && sub <= 0x3F && (sub & 0x1f) == spuPhysical_ && payload + 1 < next) {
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
                    item.streamId = 0xBD00 | sub;
                    item.data.assign(pack + payload + skip, pack + next);
                    PushAudio(std::move(item));
                }
            }
        }
        pos = next;
    }
}

void DvdGraph::OnStill(int seconds)
{
    if (!stillActive_) {
        stillActive_ = true;
        DvdItem item;
        item.kind = DvdItem::kStill;
        item.code = seconds;
        pci_t* pci = dvdnav_get_current_nav_pci(nav_);
        // p1 of the still event: true when no buttons wait for the user.
        item.param1 = (!pci || pci->hli.hl_gi.hli_ss == 0 || pci->hli.hl_gi.btn_ns == 0) ? 1 : 0;
        PushVideo(std::move(item));
        tieNext_ = true;
        stillSince_ = std::chrono::steady_clock::now();
    }
    if (seconds == 0xff) return;  // until a command ends it; the idle wait serves commands
    // A timed still: wait for it on the wall clock, serving commands meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!stopThreads_ && stillActive_ && std::chrono::steady_clock::now() < until) {
        if (RunCommands()) continue;
        std::unique_lock lock(clockMutex_);
        clockChanged_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopThreads_ || commandPending_; });
    }
    if (stillActive_) {
        dvdnav_still_skip(nav_);
        stillActive_ = false;
        // The still picture was shown for its still time: what follows starts after it.
        timelineEnd90k_ += seconds * 90000LL;
        PostEvent(EC_DVD_STILL_OFF, 0, 0);
    }
}

void DvdGraph::OnWait()
{
    // Skip only after everything queued has been presented.
    while (!stopThreads_ && !commandPending_ && running_ && !(videoQueue_.Empty() && audioQueue_.Empty())) {
        std::unique_lock lock(clockMutex_);
        clockChanged_.wait_for(lock, std::chrono::milliseconds(5));
    }
    dvdnav_wait_skip(nav_);
}

}  // namespace quarn
