// The graph's answers about the disc and what is presented (IDvdInfo2).

#include "media/graph/DvdGraph.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <dvdnav/dvdnav.h>
}

namespace quarn {

// ---- IDvdInfo2: what is presented ----

HRESULT DvdGraph::GetCurrentDomain(DVD_DOMAIN* domain)
{
    // The result pointer is checked before the lock is taken, so a null argument fails without
    // waiting for the thread that updates what is presented.
    if (!domain) return E_POINTER;
    std::lock_guard lock(context_.presentedMutex);
    *domain = static_cast<DVD_DOMAIN>(context_.presented.domain);
    return S_OK;
}

HRESULT DvdGraph::GetCurrentLocation(DVD_PLAYBACK_LOCATION2* location)
{
    if (!location) return E_POINTER;
    // Title and chapter stay 0 unless the title domain is presented, so a location with title 0
    // means a menu or another domain.
    int title = 0;
    int chapter = 0;
    {
        // Both numbers are copied under one lock so they belong to the same moment. The lock ends
        // with this block, before the disc lookup and the time conversion.
        std::lock_guard lock(context_.presentedMutex);
        if (context_.presented.domain == DVD_DOMAIN_Title) {
            title = context_.presented.title;
            chapter = context_.presented.chapter;
        }
    }
    const DvdTitleFacts* facts = context_.disc.Title(title);
    // Without facts for the title the rate falls back to 30. The time code and its flag below both
    // follow this value, so they agree.
    const int fps = facts && facts->pal ? 25 : 30;
    // A negative title time is reported as the start: -1 becomes 0.
    const int64_t time = std::max<int64_t>(0, context_.presentedTitleTime90k);
    location->TitleNum = static_cast<uint32_t>(title);
    location->ChapterNum = static_cast<uint32_t>(chapter);
    location->TimeCode = HmsfOf90k(time, fps);
    location->TimeCodeFlags = fps == 25 ? DVD_TC_FLAG_25fps : DVD_TC_FLAG_30fps;
    return S_OK;
}

HRESULT DvdGraph::GetDVDVolumeInfo(uint32_t* volumes, uint32_t* volume, int32_t* side, uint32_t* titles)
{
    // Each pointer may be null and is then skipped. Only the title count comes from the disc;
    // volume, volume count and side are fixed at 1.
    if (volumes) *volumes = 1;
    if (volume) *volume = 1;
    if (side) *side = 1;
    if (titles) *titles = static_cast<uint32_t>(context_.disc.TitleCount());
    return S_OK;
}

HRESULT DvdGraph::GetTotalTitleTime(DVD_HMSF_TIMECODE* time, uint32_t* timeCodeFlags)
{
    if (!time) return E_POINTER;
    int title = 0;
    {
        std::lock_guard lock(context_.presentedMutex);
        // Only the title domain has a total time. This return leaves both results untouched, and
        // the lock guard releases the mutex.
        if (context_.presented.domain != DVD_DOMAIN_Title) return VFW_E_DVD_INVALIDDOMAIN;
        title = context_.presented.title;
    }
    const DvdTitleFacts* facts = context_.disc.Title(title);
    if (!facts) return E_FAIL;
    const int fps = facts->pal ? 25 : 30;
    *time = HmsfOf90k(facts->duration90k, fps);
    if (timeCodeFlags) *timeCodeFlags = facts->pal ? DVD_TC_FLAG_25fps : DVD_TC_FLAG_30fps;
    return S_OK;
}

HRESULT DvdGraph::GetNumberOfChapters(uint32_t title, uint32_t* chapters)
{
    if (!chapters) return E_POINTER;
    const DvdTitleFacts* facts = context_.disc.Title(static_cast<int>(title));
    if (!facts) return E_INVALIDARG;
    *chapters = static_cast<uint32_t>(facts->chapters);
    return S_OK;
}

HRESULT DvdGraph::GetChapterStart(uint32_t title, uint32_t chapter, int64_t* start90k)
{
    if (!start90k) return E_POINTER;
    const DvdTitleFacts* facts = context_.disc.Title(static_cast<int>(title));
    // Chapters count from 1 and the vector from 0, so chapter 1 reads element 0. Chapter 0 must be
    // refused first, because the unsigned chapter - 1 would wrap around.
    if (!facts || chapter < 1 || chapter > facts->chapterStarts90k.size()) return E_INVALIDARG;
    *start90k = facts->chapterStarts90k[chapter - 1];
    return S_OK;
}

HRESULT DvdGraph::GetTitlePictureKinds(uint32_t title, bool* film, bool* video)
{
    if (!film || !video) return E_POINTER;
    // An unknown title is refused before its pictures are sampled, and film and video stay
    // unwritten.
    if (!context_.disc.Title(static_cast<int>(title))) return E_INVALIDARG;
    const DvdDisc::PictureKinds kinds = context_.disc.PictureKindsOf(path_, static_cast<int>(title));
    *film = kinds.film;
    *video = kinds.video;
    return S_OK;
}

// A stream chosen by the user (0 or higher) wins over the one the disc presents; a negative choice
// leaves it to the disc. This takes no lock itself: its callers here already hold presentedMutex,
// which guards presented.
int DvdGraph::CurrentAudio() const
{
    const int chosen = context_.chosenAudio;
    return chosen >= 0 ? chosen : context_.presented.audioStream;
}

int DvdGraph::CurrentSubpicture() const
{
    // Copied once, so the value tested is the value returned.
    const int chosen = context_.chosenSpu;
    return chosen >= 0 ? chosen : context_.presented.subpictureStream;
}

HRESULT DvdGraph::GetCurrentAudio(uint32_t* available, uint32_t* current)
{
    if (!available || !current) return E_POINTER;
    std::lock_guard lock(context_.presentedMutex);
    // Outside the title domain there is no title to count streams of, so available becomes 0 while
    // current is still reported.
    const DvdTitleFacts* title = context_.presented.domain == DVD_DOMAIN_Title ? context_.disc.Title(context_.presented.title) : nullptr;
    *available = title ? static_cast<uint32_t>(title->audioStreams.size()) : 0;
    *current = static_cast<uint32_t>(CurrentAudio());
    return S_OK;
}

HRESULT DvdGraph::GetCurrentSubpicture(uint32_t* available, uint32_t* current, int32_t* disabled)
{
    if (!available || !current || !disabled) return E_POINTER;
    std::lock_guard lock(context_.presentedMutex);
    const DvdTitleFacts* title = context_.presented.domain == DVD_DOMAIN_Title ? context_.disc.Title(context_.presented.title) : nullptr;
    *available = title ? static_cast<uint32_t>(title->subpictureStreams.size()) : 0;
    // Three states: negative leaves it to the disc, 1 is on, and any other value is off. With 0
    // chosen, disabled is 1 even while the disc has subpictures on.
    const int chosenOn = context_.chosenSpuOn;
    *current = static_cast<uint32_t>(CurrentSubpicture());
    *disabled = (chosenOn >= 0 ? chosenOn == 1 : context_.presented.subpictureOn) ? 0 : 1;
    return S_OK;
}

HRESULT DvdGraph::GetCurrentVideoAttributes(DVD_VideoAttributes* attributes)
{
    if (!attributes) return E_POINTER;
    std::lock_guard lock(context_.presentedMutex);
    // Looked up by title set, not by title, so the title domain is not required here.
    const DvdTitleSetFacts* set = context_.disc.TitleSet(context_.presented.titleSet);
    if (!set) return VFW_E_DVD_INVALIDDOMAIN;
    *attributes = set->video;
    return S_OK;
}

HRESULT DvdGraph::GetAudioAttributes(uint32_t stream, DVD_AudioAttributes* attributes)
{
    if (!attributes) return E_POINTER;
    std::lock_guard lock(context_.presentedMutex);
    const DvdTitleSetFacts* set = context_.disc.TitleSet(context_.presented.titleSet);
    // If the current stream is negative, the cast makes it a huge index (-1 becomes 4294967295),
    // which the size check below rejects with E_INVALIDARG.
    const uint32_t index = stream == DVD_STREAM_DATA_CURRENT ? static_cast<uint32_t>(CurrentAudio()) : stream;
    if (!set || index >= set->audio.size()) return E_INVALIDARG;
    *attributes = set->audio[index];
    const DvdTitleFacts* title = context_.presented.domain == DVD_DOMAIN_Title ? context_.disc.Title(context_.presented.title) : nullptr;
    // The attributes describe the whole title set. When the presented title lists this stream,
    // present is replaced by what that title itself carries; otherwise the set's value stays.
    if (title && title->HasAudio(static_cast<int>(index))) attributes->present = title->CarriesAudio(static_cast<int>(index));
    return S_OK;
}

HRESULT DvdGraph::GetSubpictureAttributes(uint32_t stream, DVD_SubpictureAttributes* attributes)
{
    if (!attributes) return E_POINTER;
    std::lock_guard lock(context_.presentedMutex);
    const DvdTitleSetFacts* set = context_.disc.TitleSet(context_.presented.titleSet);
    // As for audio, a negative current stream becomes an index beyond the vector and ends in
    // E_INVALIDARG.
    const uint32_t index = stream == DVD_STREAM_DATA_CURRENT ? static_cast<uint32_t>(CurrentSubpicture()) : stream;
    if (!set || index >= set->subpictures.size()) return E_INVALIDARG;
    *attributes = set->subpictures[index];
    return S_OK;
}

HRESULT DvdGraph::GetCurrentButton(uint32_t* available, uint32_t* current)
{
    if (!available || !current) return E_POINTER;
    // One lock covers both reads, so the selected button and the button count come from the same
    // moment.
    std::lock_guard lock(context_.presentedMutex);
    *available = static_cast<uint32_t>(context_.presented.buttons);
    *current = static_cast<uint32_t>(context_.presented.button);
    return S_OK;
}

HRESULT DvdGraph::GetReadDamage(DVD_READ_DAMAGE* damage)
{
    if (!damage) return E_POINTER;
    *damage = reader_.Damage();
    return S_OK;
}

HRESULT DvdGraph::GetDVDDirectory(std::string* path)
{
    if (!path) return E_POINTER;
    *path = path_;
    return S_OK;
}

}  // namespace quarn
