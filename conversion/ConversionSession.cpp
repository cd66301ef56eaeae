#include "conversion/ConversionSession.h"

#include <algorithm>
#include <chrono>

#include <QCoreApplication>
#include <QTimer>

#include "base/Log.h"
#include "conversion/EditionPolicy.h"
#include "conversion/OutputNaming.h"
#include "player/CDvdMpcCore.h"
#include "media/clock/CVirtualClock.h"

namespace quarn {

ConversionSession::ConversionSession(IMediaLibrary& media, IPowerControl& power, ISessionView* view)
    : view_(view), run_(std::make_unique<ConversionRun>(*this, media, power))
{
}

ConversionSession::~ConversionSession()
{
    if (run_->converting) run_->StopConversion();
    // The core (and its graph) goes before the run it feeds.
    if (core_) {
        core_->SetDataFeed(nullptr);
        core_->Stop();
    }
    core_.reset();
    run_.reset();
}

bool ConversionSession::Open(const std::string& path, QObject* host)
{
    if (run_->converting) return false;
    auto core = std::make_unique<CDvdMpcCore>(this, host);
    core->showMessage = [this](const std::string& caption, const std::string& text) {
        ShowMessage(text, caption, MB_ICONINFORMATION);
    };
    core->askYesNo = [this](const std::string& caption, const std::string& text) {
        return view_ ? view_->AskYesNo(caption, text) : true;
    };
    core->SetDvdPath(path);
    if (!core->OpenAndAttach()) return false;
    finder_.Cancel();
    seekingMainMovie_ = false;
    if (core_) {
        core_->SetDataFeed(nullptr);
        core_->Stop();
    }
    core_ = std::move(core);
    path_ = path;
    discName_ = DiscNameOf(path);
    qCInfo(lcConversion).noquote() << "opened" << QString::fromStdString(path) << "as"
                                   << QString::fromStdString(discName_);
    // Nothing is queued before a run starts.
    run_->stopRequested = 1;
    SetClockMode(kClockNormal);
    core_->SetDataFeed(run_.get());
    return true;
}

// ---- the main movie ----

void ConversionSession::StartMainMovieSearch(int titleCount)
{
    if (!core_) return;
    finder_.Start(*core_, titleCount);
    seekingMainMovie_ = true;
    SetClockMode(kClockFast);
    core_->Play();
}

void ConversionSession::EndMainMovieSearch()
{
    if (!seekingMainMovie_) return;
    finder_.Cancel();
    MainMovieSearchEnded();
}

void ConversionSession::MainMovieSearchEnded()
{
    SetClockMode(kClockNormal);
    seekingMainMovie_ = false;
    qCInfo(lcConversion) << "main-movie search ended:" << static_cast<int>(finder_.state()) << "title"
                         << (finder_.state() == MainMovieFinder::State::Found ? finder_.Found() : 0);
    if (finder_.state() == MainMovieFinder::State::Found) {
        core_->SetSubpictureState(true);
        if (view_) view_->MainMovieReached(finder_.Found());
    } else if (finder_.state() == MainMovieFinder::State::GaveUp) {
        if (view_) view_->MainMovieNotFound();
    }
}

// ---- runs ----

bool ConversionSession::PlayTitleHeld(int title, const std::function<bool()>& interrupted)
{
    if (!core_) return false;
    HoldDelivery(true);
    // A title whose data cannot be read at all ends at once: the reader gives up on it. Only
    // this title's giving up counts: the title played before (a damaged intro, say) may still
    // be giving up on its own data when this one is asked for.
    const DVD_READ_DAMAGE before = core_->ReadDamage();
    auto there = [&] {
        const DvdStatus status = core_->Status();
        return status.title == title && status.domain == DVD_DOMAIN_Title;
    };
    // A stop before any title was reached (its VOB missing, say), or a give-up in this title.
    auto gaveUp = [&] {
        const DVD_READ_DAMAGE damage = core_->ReadDamage();
        if (damage.readStops == before.readStops) return false;
        return damage.giveUps == before.giveUps || damage.title == title;
    };
    const bool played = core_->PlayChapterInTitle(static_cast<uint32_t>(title), 1) &&
                        WaitFor([&] { return there() || gaveUp() || interrupted(); }, 20000) && there() &&
                        !interrupted();
    if (!played) HoldDelivery(false);
    return played;
}

bool ConversionSession::StartRun(const ConversionJob& job)
{
    result.reset();
    // The run takes the number it is given and stores nothing.
    ConversionJob numbered = job;
    if (WritesPspMovie(job.edition, job.output.format)) numbered.pspFileNumber = TakePspNumber(job.pspFileNumber);
    if (const auto refusal = run_->StartConversion(numbered); refusal && !refusal->text.empty()) {
        ShowMessage(refusal->text, refusal->title, refusal->type);
    }
    HoldDelivery(false);
    return run_->converting == 1;
}

bool ConversionSession::WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The core's reports and the run's end arrive as posted events, which wake the wait at once;
    // the tick only bounds it, for what no event announces (a signal's flag, the deadline).
    // Polling every few milliseconds instead took the codecs' cores from them thousands of
    // times per conversion.
    QTimer tick;
    tick.start(std::min(timeoutMs, 50));
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// ---- the run's owner ----

void ConversionSession::OpenDvd()
{
    if (view_) view_->OpenDvd();
}

void ConversionSession::SetClockMode(uint32_t flags)
{
    quarn::SetClockMode(flags, clockFlags_, core_ ? core_->Clock() : nullptr);
    if (core_) core_->SetConverting((flags & kClockConvert) != 0);
}

void ConversionSession::HoldDelivery(bool hold)
{
    if (core_) core_->HoldDelivery(hold);
}

IRunView& ConversionSession::RunView()
{
    // Without a window the run shows nothing; the converter reads the run's position itself.
    static class : public IRunView {
    } nothingShown;
    return view_ ? static_cast<IRunView&>(*view_) : nothingShown;
}

int ConversionSession::ShowMessage(const std::string& text, const std::string& title, uint32_t type)
{
    if (view_) return view_->ShowMessage(text, title, type);
    messages.push_back({text, title, type});
    if (onMessage) onMessage(messages.back());
    return 1;
}

void ConversionSession::ConversionEnded(const RunResult& ended)
{
    result = ended;
    if (ended.nextPspNumber > 0) StorePspNumber(ended.nextPspNumber);
    if (view_) view_->ConversionEnded(ended);
}

// ---- the core's reports ----

void ConversionSession::OnTimeChanged()
{
    if (finder_.Searching()) {
        finder_.OnTimeChanged();
        if (!finder_.Searching()) MainMovieSearchEnded();
    }
    run_->UpdateProgress();
    if (onTime) onTime();
    if (view_) view_->OnTimeChanged();
}

void ConversionSession::OnTitleChanged(uint32_t title)
{
    run_->ResetRange(core_ ? core_->Status().totalTime : 0);
    if (view_) view_->OnTitleChanged(title);
}

void ConversionSession::OnButtonChanged()
{
    if (finder_.Searching()) {
        finder_.OnButtonChanged();
        if (!finder_.Searching()) MainMovieSearchEnded();
    }
    if (view_) view_->OnButtonChanged();
}

void ConversionSession::OnOperationProhibited()
{
    if (view_) view_->OnOperationProhibited();
}

void ConversionSession::OnVideoRightClick()
{
    if (view_) view_->OnVideoRightClick();
}

void ConversionSession::OnDomainChanged(uint32_t domain)
{
    if (finder_.Searching()) {
        finder_.OnDomainChanged(static_cast<int>(domain));
        if (!finder_.Searching()) MainMovieSearchEnded();
    }
    if (view_) view_->OnDomainChanged(domain);
}

void ConversionSession::OnChapterStarted(uint32_t chapter)
{
    if (view_) view_->OnChapterStarted(chapter);
}

void ConversionSession::OnSubpictureChanged()
{
    if (view_) view_->OnSubpictureChanged();
}

void ConversionSession::OnAudioChanged()
{
    if (view_) view_->OnAudioChanged();
}

}  // namespace quarn
