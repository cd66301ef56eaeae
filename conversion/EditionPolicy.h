#pragma once

// What each edition does with the output settings when it names and writes a file, in one
// table beside the edition rows: the container and extension, the PSP's numbered movies with
// their thumbnail, the audio-only and Windows Media formats that map to another container, and
// which codec goes to the ASF writer.

#include <span>
#include <string>
#include <string_view>

#include "base/Edition.h"

namespace quarn {

// A format name of the settings that the encoder knows otherwise, or that names an audio-only
// file: the container it becomes ("" lets the encoder tell it from the extension), the
// file's extension and, where the format needs one, its audio codec.
struct FormatRule {
    std::string_view format;
    const char* audioCodec;  // nullptr: the settings' codec stands
    std::string_view container;
    std::string_view extension;
};

struct EditionPolicy {
    std::string_view container;  // non-empty: every file of the edition is of this container
    std::string_view extension;  // non-empty: every file of the edition has this extension
    bool pspMovies;              // the "psp" format writes numbered MAQnnnnn.MP4 movies with a thumbnail
    std::span<const FormatRule> formats;
};

const EditionPolicy& PolicyOf(int edition);

// The PSP edition writing a PSP movie: numbered, with a thumbnail.
bool WritesPspMovie(int edition, std::string_view format);

// The ASF writer writes this video codec's files, in every edition.
bool UsesAsfWriter(std::string_view videoCodec);

// What a file of the settings' format is written as.
struct OutputFormat {
    std::string container;   // passed to the encoder; "" : told by the extension
    std::string extension;
    std::string audioCodec;  // the settings' codec, or the one the format needs
};
OutputFormat FormatFor(int edition, const std::string& format, const std::string& audioCodec);

}  // namespace quarn
