#pragma once

// An owner of a conversion run for unit tests of the run's logic: a DVD core without a graph
// whose fields the test sets, a prepared answer of the range dialog, and a record of what the
// run asked the owner to do.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/CompletionActions.h"
#include "conversion/IConversionOwner.h"
#include "dvd/CDvdMpcCore.h"

namespace quarn::test {

class FakeConversionOwner : public IConversionOwner {
public:
    FakeConversionOwner() : core(std::make_unique<CDvdMpcCore>(nullptr, nullptr)) {}

    CDvdMpcCore* Core() override { return core.get(); }
    bool SeekingMainMovie() override { return seeking; }
    void OpenDvd() override { ++openRequests; }
    bool RunRangeDialog() override { return dialogAnswer; }
    void SetClockMode(uint32_t flags) override { clockModes.push_back(flags); }
    void HoldDelivery(bool hold) override { held = hold; }
    void ShowStartButton(bool start) override { startShown = start; }
    void ShowPlayButton(bool play) override { playShown = play; }
    bool StatusViewShown() override { return statusShown; }
    void SetRangeText(const std::string& text) override { rangeText = text; }
    void SetProgressText(const std::string& text) override { progressText = text; }
    int ShowMessage(const std::string& text, const std::string& title, uint32_t type) override
    {
        messages.push_back({text, title, type});
        return 1;
    }
    void ConversionEnded(RunOutcome result) override { outcome = result; }

    struct Message {
        std::string text;
        std::string title;
        uint32_t type;
    };
    std::unique_ptr<CDvdMpcCore> core;
    bool seeking = false;
    bool held = false;
    bool dialogAnswer = true;
    bool statusShown = true;
    int openRequests = 0;
    std::vector<uint32_t> clockModes;
    bool startShown = true;
    bool playShown = false;
    std::string rangeText, progressText;
    std::vector<Message> messages;
    std::optional<RunOutcome> outcome;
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
