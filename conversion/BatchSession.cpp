/*
 * Runs conversions without a window: it owns the core that plays the disc and the run that takes
 * its pictures and sound, and stands in for the user by answering from choice and recording
 * messages. Open has to succeed before RunRangeDialog, which picks streams on the core. The core's
 * data reaches the run through the registered feed callbacks, and its time and title notifications
 * update the run's progress and range. WaitFor keeps events moving meanwhile.
 */
#include "conversion/BatchSession.h"

#include <chrono>
#include <thread>

#include <QCoreApplication>

#include "base/Settings.h"
#include "conversion/EncoderArguments.h"
#include "conversion/OutputNaming.h"
#include "dvd/CDvdMpcCore.h"
#include "dvd/CVirtualClock.h"
#include "media/graph/DecoderLibrary.h"

namespace quarn {

BatchSession::BatchSession(IMediaLibrary& media, IPowerControl& power)
    : run_(std::make_unique<ConversionRun>(*this, media, power))
{
}

BatchSession::~BatchSession()
{
    // A run in progress is ended first, while the core and the feed still exist.
    if (run_->converting) run_->StopConversion();
    // The feed goes before the run it feeds, the core (and its graph) before the feed's buffers.
    fnStartSendVideoAudioData(nullptr, nullptr, nullptr, nullptr, nullptr);
    if (core_) core_->Stop();
    core_.reset();
    run_.reset();
}

bool BatchSession::Open(const std::string& path)
{
    if (run_->converting) run_->StopConversion();
    // Built beside the old core, which is replaced only once the new one has opened: a path that
    // fails leaves the earlier disc in place, though its conversion has been stopped.
    auto core = std::make_unique<CDvdMpcCore>(this, nullptr);
    core->showMessage = [this](const std::string& caption, const std::string& text) {
        ShowMessage(text, caption, MB_ICONINFORMATION);
    };
    core->askYesNo = [](const std::string&, const std::string&) { return true; };
    core->SetDvdPath(path);
    if (!core->OpenAndAttach()) return false;
    if (core_) core_->Stop();
    core_ = std::move(core);
    SetDiscName(path);
    // Clears only the first six words; the last two keep their values.
    for (int i = 0; i < 6; ++i) controlBlock[i] = 0;
    controlBlock[kControlClockMode] = 1;
    controlBlock[kControlPause] = 0;
    clockFlags = kClockNormalFlag;
    fnStartSendVideoAudioData(ConversionRun::OnVideoFrame, ConversionRun::OnAudioBlock, run_->Scratch1(),
                              run_->Scratch2(), controlBlock);
    return true;
}

bool BatchSession::WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline, so one that already holds gives true even with
    // a timeout of 0.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool BatchSession::RunRangeDialog()
{
    recordMode = choice.mode;
    WriteSetting("\\Output", "Record Mode", std::to_string(recordMode));
    // In other modes the run's start and end times are left untouched.
    if (choice.mode == 1) {
        run_->rangeStartTime = choice.start;
        run_->rangeEndTime = choice.end;
    }
    aspectMode = choice.aspect;
    // A stream the disc refuses ends the start: converting another one would pass it off as
    // the one chosen.
    if (choice.audio >= 0 && !core_->SelectAudioStream(static_cast<uint32_t>(choice.audio))) {
        ShowMessage("DVD不接受所选的音轨 (" + std::to_string(choice.audio) + "), 转换没有开始。", "错误", MB_ICONERROR);
        return false;
    }
    bool subtitles = true;
    // -1 turns subtitles off, 0 and up turns them on and then selects the stream, and -2 matches
    // neither branch, so subtitles stays true.
    if (choice.subtitle == -1) {
        subtitles = core_->SetSubpictureState(false);
    } else if (choice.subtitle >= 0) {
        subtitles = core_->SetSubpictureState(true) && core_->SelectSubpictureStream(static_cast<uint32_t>(choice.subtitle));
    }
    if (!subtitles) {
        ShowMessage("DVD不接受所选的字幕, 转换没有开始。", "错误", MB_ICONERROR);
        return false;
    }
    return true;
}

void BatchSession::SetClockMode(uint32_t flags)
{
    // The qualification is needed: inside this method the plain name finds the member, which hides
    // the namespace's function.
    quarn::SetClockMode(flags, clockFlags, controlBlock, core_ ? core_->clock : nullptr);
}

int BatchSession::ShowMessage(const std::string& text, const std::string& title, uint32_t type)
{
    // Recorded before the callback runs, which gets a reference into messages; adding to the
    // vector may invalidate it.
    messages.push_back({text, title, type});
    if (onMessage) onMessage(messages.back());
    return 1;
}

void BatchSession::OnTimeChanged()
{
    run_->UpdateProgress();
    if (onTime) onTime();
}

void BatchSession::OnTitleChanged(uint32_t title)
{
    // A new title brings a new length and output name; without a core the range's end becomes 0.
    run_->ResetRange(core_ ? core_->totalTime : 0);
    SetBaseName(static_cast<int>(title));
}

}  // namespace quarn
