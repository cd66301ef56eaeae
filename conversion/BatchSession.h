#pragma once

// A headless owner of a DVD core and a conversion run, for the command-line converter and the
// end-to-end tests: opens a DVD the way the main window does (core, data feed, control block),
// answers the run's range dialog from a prepared choice, and collects the run's messages
// instead of showing them. Needs a Qt application object; GUI thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "conversion/ConversionRun.h"
#include "conversion/IConversionOwner.h"
#include "dvd/IDvdMpcCallback.h"

namespace quarn {

class CDvdMpcCore;

// What the range dialog would have been told.
struct RangeChoice {
    int mode = 0;              // recordMode: 0 from the current position to the end, 1 a range
    uint32_t start = 0;        // mode 1: HMSF timecodes
    uint32_t end = 0;
    int aspect = 0;            // aspectMode
    int audio = -1;            // audio stream, -1: leave as it is
    int subtitle = -2;         // subpicture stream, -1: off, -2: leave as it is
};

struct RunMessage {
    std::string text;
    std::string title;
    uint32_t type = 0;
};

class BatchSession : public QObject, public IConversionOwner, public IDvdMpcCallback {
public:
    BatchSession(IMediaLibrary& media, IPowerControl& power);
    ~BatchSession() override;

    // Opens the DVD at path: the disc's name for the output, a new core and the data feed.
    bool Open(const std::string& path);
    CDvdMpcCore* Core() override { return core_.get(); }
    ConversionRun& Run() { return *run_; }

    // Processes events until condition holds; false after timeoutMs.
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs);

    // The control block's pause word: delivery is held back while it is set.
    void HoldDelivery(bool hold) override { controlBlock[kControlPause] = hold ? 1 : 0; }

    RangeChoice choice;
    std::vector<RunMessage> messages;
    std::optional<RunOutcome> outcome;
    std::atomic<bool> seekingMainMovie{false};
    uint32_t clockFlags = kClockNormalFlag;
    std::atomic<uint32_t> controlBlock[8] = {0, 0, 0, 0, 0, 0, 1, 0};
    // Called after each time notification (progress displays).
    std::function<void()> onTime;
    // Called when the highlighted menu button changed.
    std::function<void()> onButton;
    // Called with each message the run shows.
    std::function<void(const RunMessage&)> onMessage;

    // IConversionOwner
    bool SeekingMainMovie() override { return seekingMainMovie; }
    void OpenDvd() override {}
    bool RunRangeDialog() override;
    void SetClockMode(uint32_t flags) override;
    void ShowStartButton(bool) override {}
    void ShowPlayButton(bool) override {}
    bool StatusViewShown() override { return false; }
    void SetRangeText(const std::string&) override {}
    void SetProgressText(const std::string&) override {}
    int ShowMessage(const std::string& text, const std::string& title, uint32_t type) override;
    void ConversionEnded(RunOutcome result) override { outcome = result; }

    // IDvdMpcCallback
    void OnTimeChanged() override;
    void OnTitleChanged(uint32_t title) override;
    void OnButtonChanged() override
    {
        if (onButton) onButton();
    }

    static constexpr uint32_t kClockNormalFlag = 1;

private:
    std::unique_ptr<CDvdMpcCore> core_;
    std::unique_ptr<ConversionRun> run_;
};

}  // namespace quarn
