#pragma once

// Names of the files a conversion writes: derived from the disc's volume label and the title,
// numbered when a file of that name exists, with PSP movies named the way a PSP expects.
// GUI thread only.

#include <string>
#include <string_view>

#include "conversion/EncoderArguments.h"

namespace quarn {

// The cleaned volume label of the open DVD, and discName + "_TitleNN" of the current title.
extern std::string discName;
extern std::string baseName;

// The label cleaned for use in a file name: "unknow" when empty, blanks trimmed, and each of
// ? ¨ \ / * : < > | as well as control characters and bytes that are not UTF-8 replaced by "_".
std::string CleanDiscName(std::string_view label);

// The name a user sees for a DVD without a volume label: an image's file name without its
// extension, or the folder that holds VIDEO_TS; empty for a device or a path that is not there.
std::string DiscNameFromPath(const std::string& path);

// discName from the volume label of the DVD at path (disc device, ISO image or DVD folder),
// else from its file or folder name.
void SetDiscName(const std::string& path);

// baseName for a title number ("%s_Title%02d").
void SetBaseName(int title);

// Result of naming an output file; error is a message for the user when ok is false.
struct OutputPathResult {
    bool ok = true;
    std::string error;
};

// outputPath := outputFolder + baseName + "." + extension, or the first of "_2", "_3", ... that
// names nothing existing. The name is reserved at once by creating its file, empty and
// exclusively, so no other conversion takes it. Refused when the path would be too long for
// the system or the file cannot be created.
OutputPathResult BuildOutputPath(std::string_view extension);

// Adjusts the format and audio codec for the edition, names the output file and, where the
// encoder library is used, builds its argument vector for the source picture.
OutputPathResult PrepareOutput(const SourcePicture& source);

// A PSP movie's thumbnail: the same name with ".THM" for its extension.
std::string PspThumbnailPath(const std::string& movie);

// Gives back the names PrepareOutput reserved that nothing was written into (a start that
// failed, a run stopped before anything was converted): their empty files are removed.
void ReleaseOutput();

// The file name shown before a conversion starts.
std::string OutputFileNamePreview();

// The heading of the status view's output group for an edition ("" outside 0..8).
std::string OutputCaption(int edition);

}  // namespace quarn
