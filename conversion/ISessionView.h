#pragma once

// What a window adds to a conversion session: the run's view (its buttons, range and progress),
// its message boxes, its Open command, and the DVD core's reports. Every call comes on the GUI
// thread. The defaults do nothing: the command-line converter has no window.

#include <cstdint>
#include <string>

#include "conversion/IRunView.h"
#include "conversion/RunResult.h"
#include "player/IDvdMpcCallback.h"

namespace quarn {

class ISessionView : public IDvdMpcCallback, public IRunView {
public:
    // A message box (types: the MB_ flags of IConversionOwner.h); the button pressed.
    virtual int ShowMessage(const std::string& /*text*/, const std::string& /*title*/, uint32_t /*type*/) { return 1; }
    // The core asks whether to accept a parental level change.
    virtual bool AskYesNo(const std::string& /*caption*/, const std::string& /*text*/) { return true; }
    // Start without a DVD: the window's Open command.
    virtual void OpenDvd() {}
    // The fast run after opening reached the main movie (normal speed again, subtitles shown):
    // the window asks for the range and starts the conversion.
    virtual void MainMovieReached(int /*title*/) {}
    // The fast run gave up (no title long enough, menus in a circle, playback stopped): it ended
    // at normal speed, and the window plays the longest title instead.
    virtual void MainMovieNotFound() {}
    // A run ended; the window tells the user (MessageFor) and may start another.
    virtual void ConversionEnded(const RunResult& /*result*/) {}

protected:
    ~ISessionView() = default;
};

}  // namespace quarn
