#pragma once

// What a run writes, worked out from its job before it starts: the file's path (reserved), a
// PSP movie's thumbnail, which writer, and the encoder's options for the source picture.

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/ConversionJob.h"
#include "conversion/OutputNaming.h"
#include "media/encoder/ContainerTable.h"
#include "media/encoder/EncoderOptions.h"

namespace quarn {

// The source title's stored picture size and its display aspect ratio (0 when unknown), as the
// DVD core reports them.
struct SourcePicture {
    int width = 0;
    int height = 0;
    int aspectX = 0;
    int aspectY = 0;
};

struct OutputPlan {
    std::string path;        // the file being written
    std::string thumbnail;   // a PSP movie's thumbnail, reserved with it ("" for other files)
    int pspNumber = 0;       // the number a PSP movie took (0: none)
    bool asf = false;        // the ASF writer writes the file (no encoder options)
    EncoderOptions encoder;  // the encoder's job, fed the run's pictures and sound
};

// The encoder's options for settings, the source picture and the aspect mode, writing path.
// Fields that are not set are left to the source or the encoder. DVD pixels are not square, so
// the source's display shape is what the output is fitted to. Text fields are trimmed of blanks;
// an aspect ratio that is no ratio is passed on as one the encoder refuses, with a reason.
EncoderOptions EncoderOptionsFor(const OutputSettingsRecord& settings, const SourcePicture& source, int aspectMode,
                                 const std::string& path);

// A file with chapter marks (the settings' chapters): the title's chapters that play in
// [from90k, to90k) of the title, shifted to the file's start (the chapter under way at from90k
// starts the file), named by their numbers on the disc, and the disc's and the title's names as
// metadata.
void AddTitleMarks(EncoderOptions& options, const std::string& discName, int title,
                   const std::vector<int64_t>& chapterStarts90k, int64_t from90k, int64_t to90k);

// The container row of the file job writes (nullptr: a format the table does not hold). Files
// for today's players (a container with chapter marks, the settings asking for them) are written
// as their own container in every edition; the others as the edition's policy says.
const ContainerRow* WrittenContainer(const ConversionJob& job);

// Names (and reserves) the file of job for the title and plans its writing into plan.
OutputPathResult PlanOutput(const ConversionJob& job, int title, const SourcePicture& source, OutputPlan& plan);

// Gives back the names PlanOutput reserved that nothing was written into (a start that failed,
// a run stopped before anything was converted): their empty files are removed.
void ReleaseOutput(const OutputPlan& plan);

}  // namespace quarn
