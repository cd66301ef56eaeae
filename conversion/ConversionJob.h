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
    int edition = kBuildEditionIndex;
    int pspFileNumber = 10001;      // the first number a PSP movie may take
    bool shutDownWhenDone = false;  // power off after a run of more than half an hour
};

// A job with the settings in force: the output settings (the edition's defaults when none were
// applied), folder, PSP counter and shut-down choice. GUI thread.
ConversionJob JobFromSettings(const std::string& source, const std::string& discName, const RangeChoice& choice);

}  // namespace quarn
