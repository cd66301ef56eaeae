#pragma once

// An owner of a conversion run for unit tests of the run's logic: a DVD core without a graph
// whose status the test stages, and a record of what the run asked the owner to do (the end's
// message as the window would show it included).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/CompletionActions.h"
#include "conversion/RunResult.h"
#include "desktop/IPowerControl.h"
#include "conversion/IConversionOwner.h"
#include "player/CDvdMpcCore.h"

namespace quarn::test {

// A core without a graph whose status a test sets, as the core's event handling would:
// core.Edit()->title = 2;
class StagedCore : public CDvdMpcCore {
public:
    StagedCore() : CDvdMpcCore(nullptr, nullptr) {}

    class Edit_ {
    public:
        explicit Edit_(StagedCore& core) : core_(core) {}
        ~Edit_() { core_.PublishPlaying(); }
        DvdStatus* operator->() { return &core_.status_; }

    private:
        StagedCore& core_;
    };
    Edit_ Edit() { return Edit_(*this); }
};

class FakeConversionOwner : public IConversionOwner, public IRunView {
public:
    FakeConversionOwner() : core(std::make_unique<StagedCore>()) {}

    CDvdMpcCore* Core() override { return core.get(); }
    bool SeekingMainMovie() override { return seeking; }
    void OpenDvd() override { ++openRequests; }
    void SetClockMode(uint32_t flags) override { clockModes.push_back(flags); }
    void HoldDelivery(bool hold) override { held = hold; }
    IRunView& RunView() override { return *this; }
    void ShowStartButton(bool start) override { startShown = start; }
    void ShowPlayButton(bool play) override { playShown = play; }
    void ShowRange(int32_t start, int32_t end) override { range = {start, end}; }
    void ShowProgress(int32_t elapsed, double percent) override { progress = {elapsed, percent}; }
    // As the window shows a message (the run's refusals and ends reach it as values).
    int ShowMessage(const std::string& text, const std::string& title, uint32_t type)
    {
        messages.push_back({text, title, type});
        return 1;
    }
    void ConversionEnded(const RunResult& ended) override
    {
        result = ended;
        outcome = ended.outcome;
        if (const auto m = MessageFor(ended)) ShowMessage(m->text, m->title, m->type);
    }

    struct Message {
        std::string text;
        std::string title;
        uint32_t type;
    };
    std::unique_ptr<StagedCore> core;
    bool seeking = false;
    bool held = false;
    int openRequests = 0;
    std::vector<uint32_t> clockModes;
    bool startShown = true;
    bool playShown = false;
    std::pair<int32_t, int32_t> range{-1, -1};       // seconds of the title
    std::pair<int32_t, double> progress{-1, -1.0};   // seconds done, percent
    std::vector<Message> messages;
    std::optional<RunOutcome> outcome;
    std::optional<RunResult> result;
};

class FakePowerControl : public IPowerControl {
public:
    bool PowerOff(uint32_t flags) override
    {
        calls.push_back(flags);
        return true;
    }
    std::vector<uint32_t> calls;
};

}  // namespace quarn::test
