#pragma once

// What a conversion shows while it runs: the window's transport buttons and the status lines of
// the range and the progress. Every call comes on the GUI thread. The defaults do nothing: the
// command-line converter shows its own progress.

#include <cstdint>

namespace quarn {

class IRunView {
public:
    // Start shown and Stop hidden (true), or the other way round.
    virtual void ShowStartButton(bool /*start*/) {}
    // Play shown and Pause hidden (true), or the other way round.
    virtual void ShowPlayButton(bool /*play*/) {}
    // The range being converted, in whole seconds of the title.
    virtual void ShowRange(int32_t /*startSeconds*/, int32_t /*endSeconds*/) {}
    // How much of the range is converted: seconds, and percent of its length.
    virtual void ShowProgress(int32_t /*elapsedSeconds*/, double /*percent*/) {}

protected:
    ~IRunView() = default;
};

}  // namespace quarn
