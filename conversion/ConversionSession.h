#pragma once

// One DVD opened for playing and converting, under the main window and the command-line
// converter alike: it creates the playback core, sets the clock mode and the graph's pacing,
// makes the run the graph's data feed, runs the fast search for the main movie, and starts
// runs of a job made beforehand. Outcomes come back as values (RunResult).
//
// The window passes itself as the view and its video area as the host; the converter passes
// neither. Needs a Qt application object; GUI thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "conversion/ConversionJob.h"
#include "conversion/ConversionRun.h"
#include "conversion/IConversionOwner.h"
#include "conversion/ISessionView.h"
#include "conversion/MainMovieFinder.h"
#include "conversion/RangeChoice.h"
#include "conversion/RunResult.h"
#include "media/clock/CVirtualClock.h"
#include "player/IDvdMpcCallback.h"



namespace quarn {

class CDvdMpcCore;
class IPowerControl;

class ConversionSession : public QObject, public IConversionOwner, public IDvdMpcCallback {
public:
    ConversionSession(IMediaLibrary& media, IPowerControl& power, ISessionView* view = nullptr);
    ~ConversionSession() override;

    // Opens the DVD at path (the core shows its video in host, when given): the disc's name for
    // the output, a new core at normal speed and the data feed. The disc does not play yet.
    // False, with the earlier DVD left open, when it is no DVD.
    bool Open(const std::string& path, QObject* host = nullptr);
    // The open DVD's path and its cleaned name (empty before one is open).
    const std::string& Path() const { return path_; }
    const std::string& DiscName() const { return discName_; }
    // A job for the open DVD with the settings in force.
    ConversionJob JobFor(const RangeChoice& choice) const { return JobFromSettings(path_, discName_, choice); }
    CDvdMpcCore* Core() override { return core_.get(); }
    ConversionRun& Run() { return *run_; }

    // The fast run to the main movie: plays the disc at eight times real time from its start.
    // It ends by itself (found, or given up); EndMainMovieSearch ends it early.
    void StartMainMovieSearch(int titleCount);
    void EndMainMovieSearch();
    const MainMovieFinder& Finder() const { return finder_; }

    // Plays a title from its start, with delivery held at its first picture for a run to
    // come; false when the title does not play (nothing of it could be read) or interrupted()
    // turned true.
    bool PlayTitleHeld(int title, const std::function<bool()>& interrupted);

    // Starts a run of job and lets the graph go; false when it did not start (the reason was
    // shown).
    bool StartRun(const ConversionJob& job);
    // The user's stop.
    void StopRun() { run_->StopConversion(); }

    // Processes events until condition holds; false after timeoutMs.
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs);

    // The clock-mode flags in force (kClockNormal, kClockFast, kClockConvert).
    uint32_t ClockFlags() const { return clockFlags_; }
    // Delivery is held back while set.
    void HoldDelivery(bool hold) override;

    // Without a view: the messages the run and the core showed, in order.
    std::vector<RunMessage> messages;
    // The last run's end.
    std::optional<RunResult> result;
    // Called after each time report (progress displays), and with each message shown.
    std::function<void()> onTime;
    std::function<void(const RunMessage&)> onMessage;

    // IConversionOwner
    bool SeekingMainMovie() override { return seekingMainMovie_; }
    void OpenDvd() override;
    void SetClockMode(uint32_t flags) override;
    IRunView& RunView() override;
    // A message for the user: the view's message box, else the messages list.
    int ShowMessage(const std::string& text, const std::string& title, uint32_t type);
    void ConversionEnded(const RunResult& result) override;

    // IDvdMpcCallback: the session's own part, then the view's (the reports the view answers;
    // the others keep the callback's defaults).
    void OnTimeChanged() override;
    void OnTitleChanged(uint32_t title) override;
    void OnButtonChanged() override;
    void OnOperationProhibited() override;
    void OnVideoRightClick() override;
    void OnDomainChanged(uint32_t domain) override;
    void OnChapterStarted(uint32_t chapter) override;
    void OnSubpictureChanged() override;
    void OnAudioChanged() override;

private:
    void MainMovieSearchEnded();

    ISessionView* view_;
    std::unique_ptr<CDvdMpcCore> core_;
    std::unique_ptr<ConversionRun> run_;
    MainMovieFinder finder_;
    std::atomic<bool> seekingMainMovie_{false};  // read by the audio feed
    uint32_t clockFlags_ = kClockNormal;
    std::string path_;
    std::string discName_;
};

}  // namespace quarn
