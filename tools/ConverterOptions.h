#pragma once

// The command-line converter's options: what it was asked, parsed from its arguments, and the
// job they make.

#include <optional>
#include <string>
#include <vector>

#include "base/Edition.h"
#include "conversion/ConversionJob.h"
#include "conversion/RangeChoice.h"
#include "media/encoder/ScaleOptions.h"

namespace quarn {

extern const char* const kConverterUsage;
// The key of the profile that copies the disc's streams as they are.
inline constexpr const char* kCopyProfile = "mkv_copy";

// Streams asked for by number or language.
struct StreamSelection {
    bool given = false;
    bool all = false;
    std::vector<int> numbers;
    std::vector<std::string> languages;  // two or three letters, lower case
};

// "all" or a comma-separated list of stream numbers (up to highest) and language codes; false
// when it is neither.
bool ParseStreamSelection(const std::string& text, int highest, StreamSelection& out);

struct ConverterOptions {
    std::string source;
    bool list = false;
    bool listProfiles = false;  // no SOURCE needed
    bool json = false;
    bool help = false;
    bool version = false;  // --version: the program's and its libraries' versions
    int title = 0;                 // the one title asked for (0: none, or several)
    std::vector<int> titles;       // every title asked for, in order
    bool allTitles = false;        // --title all
    bool episodes = false;         // --episodes: the titles that look like a series' episodes
    int minLength = -1;            // --min-length: the shortest title taken, in seconds (-1: unsaid)
    std::string from, to;
    int firstChapter = 0, lastChapter = 0;  // --chapters A-B (0: not given)
    int audio = -1;     // one sound stream (--audio N)
    int subtitle = -1;  // off
    // Several streams: "all", or numbers and language codes ("0,2", "en,fr"); empty: unset.
    // --audio with one number sets audio instead (the stream a device's file encodes).
    StreamSelection audioTracks;
    StreamSelection softSubtitles;  // --subtitles
    bool forcedOnly = false;        // the soft subtitles: only the cues the disc marks as forced
    bool addStereo = false;         // beside the kept sound tracks, the first one encoded (the profile's AAC stereo)
    int aspect = kAspectStretch;
    int edition = kBuildEditionIndex;
    std::string profile;
    bool copy = false;   // --copy: the profile kCopyProfile
    std::string output;  // a folder, with a trailing "/"
    std::string outputFile;  // -o: the one file's path (its folder absolute), without a taken name's "_N"
    std::string namePattern;  // --name: the files' names, {disc} {title} {title:02} {chapters} {lang} {profile}
    bool quiet = false;
    bool progressJson = false;  // --progress json
    bool verbose = false;
    bool shutdown = false;  // power the computer off after a conversion of over 30 minutes
    int deinterlace = -1;   // -1: the stored setting; else as "Output/Deinterlace" (0 auto, 1 on, 2 off)
};

// Parses the arguments (without the program's name); relative paths are made absolute from
// the current folder. problem: what is wrong, for the user; empty when the arguments are good.
ConverterOptions ParseConverterOptions(const std::vector<std::string>& args, std::string& problem);

// What a --name pattern's fields stand for, for one title.
struct NameFields {
    std::string disc;
    int title = 0;
    std::string chapters;  // "3-5", "3", or "" without --chapters
    std::string language;  // the title's first sound stream's, ISO 639-2; "" when unsaid
    std::string profile;   // the profile's key, "" for the edition's defaults
};
// The pattern with its fields filled in: a file's name (without extension). problem: an unknown
// field, or a name that is no name (empty, a path, a line break).
std::string ExpandName(const std::string& pattern, const NameFields& fields, std::string& problem);

// "HH:MM:SS" (hours may have one digit) to seconds; -1 when malformed.
int ParseClockTime(const std::string& text);

// The job the options ask for, built once and stored nowhere: the edition, the title, the range
// and the shut-down switch are the options'; the output settings are the profile's, else the
// window's stored ones (the edition's defaults when none were stored); the folder is --output's,
// else the stored one; a PSP movie starts at the stored counter. The window's "ShutDown"
// option never reaches a batch run. The edition's stored settings must be loaded.
ConversionJob JobFromOptions(const ConverterOptions& options, const std::string& discName, const RangeChoice& choice,
                             const std::optional<OutputSettingsRecord>& profile);

// The streams of the title a selection names, in the title's order: by number, then those of
// each language asked for; problem says a number the title lacks or a language it has none of.
std::vector<int> SelectedStreams(const StreamSelection& selection, const std::vector<int>& streams,
                                 const std::vector<uint16_t>& languages, const char* kind, std::string& problem);

// The run's choice from the options: the whole title from its start, or --from..--to (already
// checked against the title), with the fit and the streams asked for.
RangeChoice ChoiceFromOptions(const ConverterOptions& options);

// --chapters A-B on a title whose chapters start at chapterStarts90k and which lasts length90k:
// the range to the frame, from A's start to B's end (the next one's start, or the title's end).
// False, with the reason, when the title has no such chapters.
bool ChapterRange(const ConverterOptions& options, const std::vector<int64_t>& chapterStarts90k, int64_t length90k,
                  RangeChoice& choice, std::string& problem);

}  // namespace quarn
