#pragma once

// One conversion as a value: what to convert (the disc, its name, the choice of range, fit and
// streams) and how (a copy of the output settings, the folder, the edition, the PSP counter,
// what happens at the end). The window and the command-line converter build one; the run reads
// only its job, so settings changed while it runs do not change the file being written.

#include <string>

#include "base/Edition.h"
#include "conversion/RangeChoice.h"
#include "conversion/TrackChoice.h"
#include "profiles/OutputSettings.h"

namespace quarn {

struct ConversionJob {
    std::string source;             // the DVD's path, as opened
    std::string discName;           // the disc's cleaned name, for the file's name
    int title = 0;                  // the title converted (it plays when the run starts); 0: the one playing
    RangeChoice choice;
    TrackChoice tracks;             // the sound and subtitle tracks beside the choice's
    OutputSettingsRecord output;    // the edition's defaults when the user chose none
    std::string folder;             // where the file goes
    std::string fileName;           // its name without the extension; empty: the disc's and the title's
    int edition = kBuildEditionIndex;
    int pspFileNumber = 10001;      // the first number a PSP movie may take
    bool shutDownWhenDone = false;  // power off after a run of more than half an hour
};

// The PSP movies' counter, shared by every run of the program's processes. Before a run: takes
// the stored number (fallback when none is stored) and stores the next under one lock, so runs
// started together never take the same number. After it: stores the number after the one the
// run took (it skips files that exist), never lowering what another run stored meanwhile. Each
// puts the next number in force. GUI thread.
int TakePspNumber(int fallback);
void StorePspNumber(int next);

// A job with the settings in force: the output settings (the edition's defaults when none were
// applied), folder, PSP counter and shut-down choice. GUI thread.
ConversionJob JobFromSettings(const std::string& source, const std::string& discName, const RangeChoice& choice);

}  // namespace quarn
