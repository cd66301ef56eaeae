// The DVD graph's reader thread: libdvdnav's event loop, its events, damage and stills.

#include "media/graph/DvdReader.h"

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
#include "base/ThreadName.h"

namespace quarn {

namespace {

// Non-data events in a row before the disc is taken as looping without end.
constexpr int kEventBudget = 100000;
// Read errors in a row before what is left of the title is given up: each one skips further
// ahead (a sector at first, then twice as far every few errors, up to kLongestSkip).
constexpr int kErrorBudget = 64;
constexpr int32_t kLongestSkip = 4096;  // sectors: 8 MiB
// A VOBU of a second at the highest DVD rate is about 620 sectors.
constexpr uint32_t kLongestVobuSectors = 2048;

void ReadLog(void*, dvd_logger_level_t level, const char* format, va_list args)
{
    LogDvdLibrary(level, format, args);
}

// The navigator's messages go to the log; failures reach the caller as results.
void NavLog(void*, dvdnav_logger_level_t level, const char* format, va_list args)
{
    LogDvdLibrary(level, format, args);
}

}  // namespace

DvdReader::DvdReader(GraphContext& context, DvdPacketQueue& videoQueue, DvdPacketQueue& audioQueue, std::string path)
    : context_(context), videoQueue_(videoQueue), audioQueue_(audioQueue), path_(std::move(path))
{
}

DvdReader::~DvdReader()
{
    Join();
    if (nav_) dvdnav_close(nav_);
    if (directFile_) DVDCloseFile(directFile_);
    if (directReader_) DVDClose(directReader_);
}

bool DvdReader::Open()
{
    dvdnav_logger_cb logger{NavLog};
    if (dvdnav_open2(&nav_, nullptr, &logger, path_.c_str()) != DVDNAV_STATUS_OK) {
        nav_ = nullptr;
        return false;
    }
    dvdnav_set_readahead_flag(nav_, 0);
    dvdnav_set_PGC_positioning_flag(nav_, 1);
    return true;
}

void DvdReader::Start()
{
    thread_ = std::thread([this] {
        NameThisThread("dvd-reader");
        Loop();
    });
}

void DvdReader::Join()
{
    if (thread_.joinable()) thread_.join();
}

bool DvdReader::RunCommands(bool betweenBlocks)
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

bool DvdReader::JumpPending()
{
    std::lock_guard lock(commandMutex_);
    return !commands_.empty() && commands_.front().jump;
}

void DvdReader::Flush(bool restart)
{
    {
        // Waits for a delivery in progress: a picture that passed its checks just before a jump
        // must not reach the feed after the jump.
        std::scoped_lock delivering(context_.videoDeliveryMutex, context_.audioDeliveryMutex);
        ++context_.generation;
    }
    videoEnd_.Reset();
    titleRead_ = false;
    context_.tap.Flushed();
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
    context_.clock.Wake();
}

// Waits for room, serving commands meanwhile. False when a command flushed the queues (the
// item belonged to what was flushed) or the graph stops.
bool DvdReader::PushTo(DvdPacketQueue& queue, DvdItem& item)
{
    while (!context_.stopThreads && !abandonBlock_) {
        if (queue.Push(item, [this] { return context_.stopThreads || (commandPending_ && !JumpPending()) || JumpPending(); })) {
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
bool DvdReader::PushEvent(int32_t code, intptr_t param1, intptr_t param2)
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

void DvdReader::PushStreamEnds()
{
    DvdItem end;
    end.kind = DvdItem::kEnd;
    videoQueue_.PushNow(end);
    audioQueue_.PushNow(end);
    EndTappedStreams();
}

bool DvdReader::PushVideo(DvdItem item)
{
    if (readerDomain_ == DVD_DOMAIN_Title) titleRead_ = true;
    return PushTo(videoQueue_, item);
}

bool DvdReader::PushAudio(DvdItem item)
{
    if (readerDomain_ == DVD_DOMAIN_Title) titleRead_ = true;
    return PushTo(audioQueue_, item);
}

int DvdReader::CurrentDomain() const
{
    if (dvdnav_is_domain_fp(nav_)) return DVD_DOMAIN_FirstPlay;
    if (dvdnav_is_domain_vmgm(nav_)) return DVD_DOMAIN_VideoManagerMenu;
    if (dvdnav_is_domain_vtsm(nav_)) return DVD_DOMAIN_VideoTitleSetMenu;
    if (dvdnav_is_domain_vts(nav_)) return DVD_DOMAIN_Title;
    return DVD_DOMAIN_Stop;
}

const DvdTitleFacts* DvdReader::ReaderTitle() const
{
    return readerDomain_ == DVD_DOMAIN_Title ? context_.disc.Title(readerTitle_) : nullptr;
}

void DvdReader::Loop()
{
    int quietEvents = 0;
    int errors = 0;
    while (!context_.stopThreads) {
        RunCommands();
        ScanBackwards();
        const bool idle = !context_.clock.Running() || stillActive_ || atStop_;
        if (idle) {
            context_.clock.WaitFor(std::chrono::milliseconds(20),
                                   [this] { return context_.stopThreads || commandPending_; });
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
            context_.events.Post(EC_DVD_ERROR, DVD_ERROR_Unexpected, 0);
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
bool DvdReader::SkipUnreadable(int errors)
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

void DvdReader::ReadPastMisplacedNav(uint32_t sector)
{
    int32_t title = 0;
    int32_t pgcn = 0;
    int32_t pgn = 0;
    if (dvdnav_current_title_program(nav_, &title, &pgcn, &pgn) != DVDNAV_STATUS_OK) return;
    const DvdDisc::VobuPlace place = context_.disc.PlaceOfVobu(readerTitleSet_, pgcn, sector);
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
void DvdReader::GiveUpReading()
{
    {
        // The give-up and the stop it makes are read as one (Damage): a reader of them between
        // the two would take another title's give-up for a stop of its own.
        std::lock_guard lock(damageMutex_);
        if (readerDomain_ == DVD_DOMAIN_Title) {
            damageTitle_ = readerTitle_;
            ++giveUps_;
            qCWarning(lcGraph) << "title" << readerTitle_ << "cannot be read past"
                               << std::max<int64_t>(0, readEnd90k_) / 9000 / 10.0 << "s: it ends there";
            if (damageTitleTime90k_ < 0) damageTitleTime90k_ = std::max<int64_t>(0, readEnd90k_);
        }
        ++readStops_;
    }
    EndTitleHere(false);
    context_.events.Post(EC_DVD_WARNING, DVD_WARNING_Read, 0);
}

void DvdReader::EndTitleHere(bool counted)
{
    if (counted) {
        std::lock_guard lock(damageMutex_);
        ++readStops_;
    }
    damageFrom90k_ = -1;
    PushEvent(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_Stop);
    readerDomain_ = DVD_DOMAIN_Stop;
    readerTitle_ = readerChapter_ = 0;
    atStop_ = true;
}

void DvdReader::HandleBlock(int32_t event, uint8_t* block, int32_t length)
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
        OnCellChange();
        expectedNavSector_ = FirstNavSector();
        if (!ProgramChainPlayable()) {
            // Damaged cells: the navigator would abort the process at the cell's end.
            GiveUpReading();
            break;
        }
        if (!CellOnDisc()) {
            // A cut copy: the title's cells from here on are not on the disc.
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
            context_.chosenAudio = logical;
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
            context_.chosenSpu = logical;
            context_.chosenSpuOn = on ? 1 : 0;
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

void DvdReader::ReportButtons()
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

int DvdReader::TitleProgramChain()
{
    int32_t title = 0;
    int32_t pgcn = 0;
    int32_t pgn = 0;
    if (readerDomain_ != DVD_DOMAIN_Title || dvdnav_current_title_program(nav_, &title, &pgcn, &pgn) != DVDNAV_STATUS_OK) {
        return 0;
    }
    return pgcn;
}

bool DvdReader::ProgramChainPlayable()
{
    const int pgcn = TitleProgramChain();
    return pgcn == 0 || context_.disc.PgcSane(readerTitleSet_, pgcn);
}

bool DvdReader::CellOnDisc()
{
    const int pgcn = TitleProgramChain();
    return pgcn == 0 || readerCell_ <= context_.disc.CellsOnDisc(readerTitleSet_, pgcn);
}

void DvdReader::OnCellChange()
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
        const DvdTitleFacts* facts = context_.disc.Title(title);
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

void DvdReader::OnStill(int seconds)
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
    while (!context_.stopThreads && stillActive_ && std::chrono::steady_clock::now() < until) {
        if (RunCommands()) continue;
        context_.clock.WaitFor(std::chrono::milliseconds(20), [this] { return context_.stopThreads || commandPending_; });
    }
    if (stillActive_) {
        dvdnav_still_skip(nav_);
        stillActive_ = false;
        // The still picture was shown for its still time: what follows starts after it.
        timelineEnd90k_ += seconds * 90000LL;
        context_.events.Post(EC_DVD_STILL_OFF, 0, 0);
    }
}

void DvdReader::OnWait()
{
    // Skip only after everything queued has been presented.
    while (!context_.stopThreads && !commandPending_ && context_.clock.Running() && !(videoQueue_.Empty() && audioQueue_.Empty())) {
        context_.clock.WaitFor(std::chrono::milliseconds(5));
    }
    dvdnav_wait_skip(nav_);
}

}  // namespace quarn
