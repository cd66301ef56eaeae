#pragma once

// Names of the files a conversion writes: derived from the disc's volume label and the title,
// numbered when a file of that name exists, with PSP movies named the way a PSP expects.
// GUI thread only.

#include <string>
#include <string_view>

#include "profiles/OutputSettings.h"

namespace quarn {

// The label cleaned for use in a file name: "unknow" when empty, blanks trimmed, and each of
// ? ¨ \ / * : < > | as well as control characters and bytes that are not UTF-8 replaced by "_".
std::string CleanDiscName(std::string_view label);

// The name a user sees for a DVD without a volume label: an image's file name without its
// extension, or the folder that holds VIDEO_TS; empty for a device or a path that is not there.
std::string DiscNameFromPath(const std::string& path);

// The name of the DVD at path (disc device, ISO image or DVD folder): its cleaned volume label,
// else its file or folder name.
std::string DiscNameOf(const std::string& path);

// A title's file name without extension: "%s_Title%02d" of the disc's name (cut between characters
// to leave the name room within 255 bytes) and the title.
std::string BaseName(const std::string& discName, int title);

// Result of naming an output file; error is a message for the user when ok is false.
struct OutputPathResult {
    bool ok = true;
    std::string error;
};

// folder + baseName + "." + extension, or the first of "_2", "_3", ... that names nothing
// existing, into path. The name is reserved at once by creating its file, empty and
// exclusively, so no other conversion takes it. Refused when the path would be too long for
// the system or the file cannot be created.
OutputPathResult ReserveOutputPath(const std::string& folder, const std::string& baseName, std::string_view extension,
                                   std::string& path);

// A PSP movie's name in folder: "M4V%d.MP4" for Xvid video, else "MAQ%d.MP4", with the first
// number from first on whose movie and thumbnail are both free; both are reserved. The number
// taken goes to number.
OutputPathResult ReservePspPath(const std::string& folder, const std::string& videoCodec, int first,
                                std::string& path, int& number);

// A PSP movie's thumbnail: the same name with ".THM" for its extension.
std::string PspThumbnailPath(const std::string& movie);

// Removes a file this program reserved and nothing has written into.
void ReleaseIfEmpty(const std::string& path);

// The file name shown before a conversion starts, for the settings and the edition.
std::string OutputFileNamePreview(const OutputSettingsRecord& settings, int edition, int pspFileNumber,
                                  const std::string& baseName);

// The heading of the status view's output group for an edition ("" outside 0..8).
std::string OutputCaption(int edition);

}  // namespace quarn
