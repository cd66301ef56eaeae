#pragma once

// How a conversion run ended, as a value: the window turns it into its message box, the
// command-line converter into its lines and exit code.

#include <cstdint>
#include <optional>
#include <string>

namespace quarn {

enum class RunOutcome { Completed, Stopped, Failed };

struct RunResult {
    RunOutcome outcome = RunOutcome::Completed;
    std::string path;    // the run's output file
    // Failed: why (may be empty). Completed: what of the range the disc could not give, empty
    // when everything was read. Stopped: empty.
    std::string reason;
    // A PSP movie's number was taken: the next one to give, for the caller to store (0: none).
    int nextPspNumber = 0;
    // A copy of the disc's streams: where its first picture lies in the title (90 kHz; -1: not a
    // copy, or none came). A copy starts at a key frame, at or before the range's start.
    int64_t copyStart90k = -1;
};

// A message box: its text, title and type (the MB_ flags of IConversionOwner.h).
struct RunMessage {
    std::string text;
    std::string title;
    uint32_t type = 0;
};

// What the window tells the user at a run's end; none for a user's stop.
std::optional<RunMessage> MessageFor(const RunResult& result);

}  // namespace quarn
