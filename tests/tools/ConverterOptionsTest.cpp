// The command-line converter's options as a function: what each argument list means, what
// it refuses, and which stored settings a batch run does not take over from the window.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Settings.h"
#include "conversion/ConversionJob.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileCatalogue.h"
#include "profiles/ProfileChoice.h"
#include "media/graph/DvdTypes.h"
#include "tests/support/TempHome.h"
#include "tools/ConverterOptions.h"

namespace quarn {
namespace {

// Checks the converter's option handling without running a conversion: argument lists go through
// Parse, and the returned options and the reason for a refusal are compared with literal values.
// Later steps take those options further: a stream selection is matched against a title's streams,
// a chapter range becomes times, and a job is built for the run. A refusal is reported through a
// string the caller passes in, empty on success, so the tests look for a telling part of it and
// not the whole wording. The job test also works on the program's global settings, which it loads
// from a temporary home and partly resets at its end.
ConverterOptions Parse(std::vector<std::string> args, std::string& problem)
{
    return ParseConverterOptions(args, problem);
}

// Gives nearly every option a value that differs from its unset state, so an option that is
// dropped or stored in the wrong field shows up. The second, bare argument list then checks what
// holds when only a source is given.
TEST(ConverterOptionsTest, ArgumentsBecomeOptions)
{
    std::string problem;
    const ConverterOptions o = Parse({"--title", "2", "--from", "0:01:02", "--to", "00:02:00", "--audio", "1",
                                      "--subtitle", "off", "--aspect", "crop", "--edition", "3", "--profile", "P",
                                      "--output", "/tmp/out", "--quiet", "--verbose", "--shutdown", "/media/dvd"},
                                     problem);
    ASSERT_EQ(problem, "");
    EXPECT_EQ(o.source, "/media/dvd");
    EXPECT_EQ(o.title, 2);
    // The times are kept as text and converted here: 0:01:02 is 60 + 2 = 62 seconds. The hour may
    // have one digit or two, as the two times given show.
    EXPECT_EQ(ParseClockTime(o.from), 62);
    EXPECT_EQ(ParseClockTime(o.to), 120);
    EXPECT_EQ(o.audio, 1);
    // Stream numbers start at 0, so "off" needs a value outside them, -1.
    EXPECT_EQ(o.subtitle, -1);
    EXPECT_EQ(o.aspect, kAspectCrop);
    EXPECT_EQ(o.edition, 3);
    EXPECT_EQ(o.profile, "P");
    EXPECT_EQ(o.output, "/tmp/out/") << "a folder, with its separator";
    EXPECT_TRUE(o.quiet);
    EXPECT_TRUE(o.verbose);
    EXPECT_TRUE(o.shutdown);

    const ConverterOptions plain = Parse({"disc.iso"}, problem);
    ASSERT_EQ(problem, "");
    EXPECT_FALSE(plain.shutdown) << "no power-off unless asked";
    // A relative source such as disc.iso has to come back with a full path; only the leading slash
    // is checked, because the rest depends on the folder the test runs in.
    EXPECT_EQ(plain.source.front(), '/') << "made absolute";
    // Help has to be recognised even when an unknown option follows it, so the reason is not
    // looked at here.
    EXPECT_TRUE(Parse({"--help", "--bogus"}, problem).help);
}

// Several streams by number and language; the title's own streams named by them, in its order.
TEST(ConverterOptionsTest, StreamsByNumberAndLanguage)
{
    std::string problem;
    // In "2,en" the number and the language go to separate lists of the same selection, while the
    // single-stream field keeps its unset -1.
    const ConverterOptions o = Parse({"--audio", "2,en", "--subtitles", "all", "--forced-only", "--add-stereo", "d"}, problem);
    ASSERT_EQ(problem, "");
    EXPECT_EQ(o.audio, -1) << "a list, not the one stream";
    EXPECT_TRUE(o.audioTracks.given);
    EXPECT_EQ(o.audioTracks.numbers, std::vector<int>{2});
    EXPECT_EQ(o.audioTracks.languages, std::vector<std::string>{"en"});
    EXPECT_TRUE(o.softSubtitles.all && o.forcedOnly && o.addStereo);
    EXPECT_EQ(Parse({"--audio", "3", "d"}, problem).audio, 3) << "one number keeps its meaning";
    // In turn: a number above the limit of 7 passed in, an empty item between commas, a code of
    // one letter, a word too long for a code, a wrong separator, and empty text.
    for (const char* bad : {"8", "0,,1", "e", "english", "0;1", ""}) {
        StreamSelection selection;
        EXPECT_FALSE(ParseStreamSelection(bad, 7, selection)) << bad;
    }
    const std::vector<int> streams = {0, 1, 3};
    // Each language is two letters packed into 16 bits, the first in the high byte, so "en" is
    // 0x656e. An entry belongs to the stream at the same position in the list above, not to the
    // stream of that number: the third entry is for stream 3, since this title has no stream 2.
    const std::vector<uint16_t> languages = {('e' << 8) | 'n', ('f' << 8) | 'r', ('e' << 8) | 'n'};
    struct Case {
        const char* text;
        std::vector<int> chosen;
        const char* problem;
    };
    // The result follows the title's order, not the order asked for: "fre,0" finds stream 1 by its
    // language and stream 0 by its number, and gives 0, 1. The three-letter "fre" matches the
    // stored "fr", and upper case matches too. "2" is a valid selection in itself, so it parses,
    // and is refused only when compared with this title's streams.
    for (const Case& c : {Case{"all", {0, 1, 3}, ""}, Case{"en", {0, 3}, ""}, Case{"fre,0", {0, 1}, ""},
                          Case{"EN", {0, 3}, ""}, Case{"2", {}, "no audio stream 2"}, Case{"de", {}, "in \"de\""}}) {
        StreamSelection selection;
        ASSERT_TRUE(ParseStreamSelection(c.text, 7, selection)) << c.text;
        problem.clear();
        EXPECT_EQ(SelectedStreams(selection, streams, languages, "audio", problem), c.chosen) << c.text;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
    }
}

// The conventional forms a standard parser takes: --option=value, short options, "--" before a
// SOURCE that looks like an option; each the same option as its long form.
TEST(ConverterOptionsTest, ConventionalFormsAreTheSameOptions)
{
    struct Case {
        std::vector<std::string> args;
        int title, audio;
        std::string profile, source;
    };
    // After "--" the name starting with a dash is taken as the source. When an option is given
    // twice the last one counts, so 3 followed by 2 gives title 2. An audio of -1 means none was
    // named.
    for (const Case& c : {Case{{"--title=2", "--audio=1", "--profile=mkv_copy", "d"}, 2, 1, "mkv_copy", "d"},
                          Case{{"-t", "2", "-a", "1", "-p", "mkv_copy", "d"}, 2, 1, "mkv_copy", "d"},
                          Case{{"-t", "2", "--", "-odd name"}, 2, -1, "", "-odd name"},
                          Case{{"--title", "3", "--title=2", "d"}, 2, -1, "", "d"}}) {
        std::string problem;
        const ConverterOptions o = Parse(c.args, problem);
        ASSERT_EQ(problem, "");
        EXPECT_EQ(o.title, c.title);
        EXPECT_EQ(o.audio, c.audio);
        EXPECT_EQ(o.profile, c.profile);
        // The source is stored as an absolute path, so only its last part can be compared with
        // what was typed.
        EXPECT_EQ(std::filesystem::path(o.source).filename(), c.source);
    }
    std::string problem;
    EXPECT_TRUE(Parse({"--version"}, problem).version);
    EXPECT_TRUE(Parse({"-h", "--bogus"}, problem).help) << "asking for help wins";
    // Nothing after the equals sign counts as a missing value, and the reason has to name the
    // option.
    Parse({"--title=", "d"}, problem);
    EXPECT_NE(problem.find("--title"), std::string::npos) << problem;
}

// --name's fields, and the names it refuses to make.
TEST(ConverterOptionsTest, NamePatternsFillInTheirFields)
{
    const NameFields fields{"SERIES_1", 3, "2-4", "eng", "mkv_h264"};
    struct Case {
        const char* pattern;
        const char* name;     // "" when refused
        const char* problem;  // part of the reason
    };
    // {title:02} pads 3 to "03", while plain {title} gives "3". An unknown field is refused by its
    // name, a slash is refused because the result must be one file's name, and a field left
    // unclosed is reported with its brace added.
    for (const Case& c : {Case{"{disc} - {title:02}", "SERIES_1 - 03", ""}, Case{"t{title}_{chapters}", "t3_2-4", ""},
                          Case{"{lang}.{profile}", "eng.mkv_h264", ""}, Case{"plain", "plain", ""},
                          Case{"{episode}", "", "{episode}"}, Case{"{disc}/{title}", "", "no file's name"},
                          Case{"{chapters}", "2-4", ""}, Case{"{nothing", "", "{nothing}"}}) {
        SCOPED_TRACE(c.pattern);
        std::string problem;
        EXPECT_EQ(ExpandName(c.pattern, fields, problem), c.name);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        // Searching for an empty string succeeds in any text, so the check above proves nothing
        // for an accepted pattern; this one requires that no reason was given.
        if (!*c.problem) EXPECT_EQ(problem, "");
    }
    std::string problem;
    // The pattern is valid, but with no chapters it expands to nothing, and that is refused as
    // well.
    EXPECT_EQ(ExpandName("{chapters}", NameFields{"D", 1, "", "", ""}, problem), "");
    EXPECT_NE(problem, "") << "an empty name";
    // Two titles cannot both go into the one file a.mkv, so the reason has to point to --name.
    Parse({"-o", "a.mkv", "--title", "1,2", "d"}, problem);
    EXPECT_NE(problem.find("--name"), std::string::npos) << problem;
    // The short -o names a file and --output a folder; they are separate options that exclude each
    // other, not two forms of one.
    Parse({"-o", "a.mkv", "--output", "/tmp", "d"}, problem);
    EXPECT_NE(problem.find("not both"), std::string::npos) << problem;
}

// Each list holds one mistake, and the reason must contain the option's name or the telling words.
// The cases cover values just outside a range, such as titles 0 and 100, missing or empty values,
// unknown words, a minute of 60, a reversed or open chapter range, and options that need or
// exclude each other.
TEST(ConverterOptionsTest, WrongArgumentsAreRefusedWithTheReason)
{
    struct Case {
        std::vector<std::string> args;
        const char* problem;
    };
    for (const Case& c : {Case{{}, "no SOURCE"},
                          Case{{"a", "b"}, "only one SOURCE"},
                          Case{{"--bogus", "a"}, "unknown option"},
                          Case{{"--title", "0", "a"}, "--title"},
                          Case{{"--title", "100", "a"}, "--title"},
                          Case{{"--title"}, "--title"},
                          Case{{"--audio", "8", "a"}, "--audio"},
                          Case{{"--subtitle", "x", "a"}, "--subtitle"},
                          Case{{"--aspect", "zoom", "a"}, "--aspect"},
                          Case{{"--deinterlace", "yes", "a"}, "--deinterlace"},
                          Case{{"--edition", "9", "a"}, "--edition"},
                          Case{{"--from", "00:60:00", "--to", "01:00:00", "a"}, "--from"},
                          Case{{"--from", "00:00:10", "a"}, "go together"},
                          Case{{"--output", "", "a"}, "--output"},
                          Case{{"--chapters", "5-3", "a"}, "--chapters"},
                          Case{{"--chapters", "3-", "a"}, "--chapters"},
                          Case{{"--chapters", "2", "--from", "00:00:01", "--to", "00:00:02", "a"}, "not both"}}) {
        std::string problem;
        Parse(c.args, problem);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

// A range of chapters is a range to the frame: from the first's start to the next one's after
// the last, or to the title's end; the whole seconds it falls in beside it.
TEST(ConverterOptionsTest, ChaptersBecomeARangeToTheFrame)
{
    std::string problem;
    // Chapter starts in 90 kHz ticks, deliberately off the whole second: 20 s + 1501 ticks is
    // 1801501, and 40 s + 3003 ticks is 3603003. Rounding to seconds anywhere on the way would
    // therefore show.
    const std::vector<int64_t> starts = {0, 90000 * 20 + 1501, 90000 * 40 + 3003};
    struct Case {
        const char* chapters;
        int64_t start90k, end90k;
        const char* problem;
    };
    // The title lasts 64 s, 5760000 ticks. Chapter 2 runs from the second start to the third; a
    // range that includes chapter 3 has no next start and ends with the title.
    for (const Case& c : {Case{"2", 90000 * 20 + 1501, 90000 * 40 + 3003, ""}, Case{"1-3", 0, 90000 * 64, ""},
                          Case{"3", 90000 * 40 + 3003, 90000 * 64, ""}, Case{"2-4", 0, 0, "has 3 chapter(s), not 4"}}) {
        const ConverterOptions o = Parse({"--chapters", c.chapters, "a"}, problem);
        // The parser does not know how many chapters the title has, so "2-4" passes here and is
        // refused only by ChapterRange, which gets the list of starts.
        ASSERT_EQ(problem, "") << c.chapters;
        RangeChoice choice = ChoiceFromOptions(o);
        const bool ok = ChapterRange(o, starts, 90000 * 64, choice, problem);
        EXPECT_EQ(ok, *c.problem == 0) << c.chapters;
        if (!ok) {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
            continue;
        }
        EXPECT_EQ(choice.mode, RangeMode::Between);
        EXPECT_EQ(choice.start90k, c.start90k) << c.chapters;
        EXPECT_EQ(choice.end90k, c.end90k) << c.chapters;
        // The start is rounded down and the end up, so the whole seconds enclose the exact range.
        // For chapter 2, 1801501 / 90000 gives 20, and (3603003 + 89999) / 90000 gives 41. An end
        // on a full second stays: 64 s gives 64, not 65.
        EXPECT_EQ(HmsfSeconds(choice.start), c.start90k / 90000);
        EXPECT_EQ(HmsfSeconds(choice.end), (c.end90k + 89999) / 90000);
    }
}

// What the converter hands its run: the job built from its options, over the stored settings
// only where the options leave a choice open, and nothing stored or changed on the way.
TEST(ConverterOptionsTest, TheJobComesFromTheOptionsAndTheSettingsLeaveOnlyWhatTheyLeaveOpen)
{
    // Has to come before LoadSettings, which would otherwise read the real user's settings.
    test::TempHome home;
    editionIndex = kBuildEditionIndex;
    LoadSettings();
    profileFolder = QUARN_SHIPPED_PROFILES;
    LoadCatalogue();
    // Set after LoadSettings, so that loading cannot replace them. The folder and the
    // deinterlacing differ from those in the options below, so a mix-up of the two sources is
    // visible.
    outputFolder = "/stored/folder/";
    pspFileNumber = 10042;
    shutDownWhenDone = 1;  // the window's option
    deinterlaceMode = 2;
    ASSERT_TRUE(ChooseProfile(kBuildEditionIndex, "mp4_h264"));  // as the window stored it
    // A copy to compare with at the end, since building a job must leave the global record as it
    // was.
    const OutputSettingsRecord stored = OutputSettings;
    std::string problem;
    const ConverterOptions options = Parse({"--edition", "3", "--output", "/tmp/out", "--aspect", "crop", "--audio", "1",
                                            "--subtitle", "0", "--from", "00:01:05", "--to", "1:02:03", "--shutdown",
                                            "--deinterlace", "on", "--title", "4", "/media/dvd"},
                                           problem);
    ASSERT_EQ(problem, "");
    const std::optional<OutputSettingsRecord> psp = ProfileSettings(3, "psp_mpeg4");
    ASSERT_TRUE(psp.has_value());
    // The profile's settings are passed in separately and win over the stored mp4_h264 ones, which
    // the codec and format checks below tell apart.
    const ConversionJob job = JobFromOptions(options, "DISC", ChoiceFromOptions(options), psp);
    EXPECT_EQ(job.source, "/media/dvd");
    EXPECT_EQ(job.discName, "DISC");
    EXPECT_EQ(job.title, 4);
    EXPECT_EQ(job.edition, 3);
    EXPECT_EQ(job.folder, "/tmp/out/");
    EXPECT_EQ(job.pspFileNumber, 10042) << "the stored counter";
    EXPECT_TRUE(job.shutDownWhenDone);
    EXPECT_EQ(job.output.videoCodec, "libxvid") << "the profile asked for";
    EXPECT_EQ(job.output.format, "psp");
    EXPECT_EQ(job.choice.mode, RangeMode::Between);
    EXPECT_EQ(job.choice.start, PackHmsf(0, 1, 5, 10));
    EXPECT_EQ(job.choice.end, PackHmsf(1, 2, 3, 10));
    EXPECT_EQ(job.choice.aspect, kAspectCrop);
    EXPECT_EQ(job.choice.audio, 1);
    EXPECT_EQ(job.choice.subtitle, SubtitleShown::Of(0));
    // Nothing of the options went into the settings.
    EXPECT_EQ(outputFolder, "/stored/folder/");
    EXPECT_EQ(shutDownWhenDone, 1);
    EXPECT_EQ(deinterlaceMode, 2);
    EXPECT_EQ(editionIndex, kBuildEditionIndex);
    EXPECT_EQ(OutputSettings.format, stored.format);
    EXPECT_EQ(OutputSettings.videoCodec, stored.videoCodec);

    // What the options leave open: the window's output settings and folder; never its shut-down.
    const ConverterOptions bare = Parse({"/media/dvd"}, problem);
    // With no profile passed in, the job falls back on the stored output settings, here those of
    // mp4_h264 chosen above.
    const ConversionJob fallback = JobFromOptions(bare, "DISC", ChoiceFromOptions(bare), std::nullopt);
    EXPECT_EQ(fallback.folder, "/stored/folder/");
    EXPECT_EQ(fallback.output.format, "mp4");
    EXPECT_EQ(fallback.output.videoCodec, "libx264");
    // The stored flag is still 1 at this point, so false shows that only the option can ask for a
    // shut-down.
    EXPECT_FALSE(fallback.shutDownWhenDone);
    EXPECT_EQ(bare.deinterlace, -1) << "the core keeps the stored deinterlacing";
    // Marks the stored output settings as not applied, so the same call now has to take the
    // edition's defaults instead of the mp4 values still in the record.
    OutputSettings.applied = 0;
    const ConversionJob defaults = JobFromOptions(bare, "DISC", ChoiceFromOptions(bare), std::nullopt);
    OutputSettingsRecord editionDefaults;
    ApplyEditionDefaults(editionDefaults, kBuildEditionIndex);
    EXPECT_EQ(defaults.output.format, editionDefaults.format) << "nothing stored: the edition's defaults";
    EXPECT_EQ(defaults.output.videoCodec, editionDefaults.videoCodec);

    // Without a range: the whole title from its start; without streams: the disc's audio, no subtitles.
    const RangeChoice whole = ChoiceFromOptions(bare);
    EXPECT_EQ(whole.mode, RangeMode::WholeTitle);
    EXPECT_FALSE(whole.audio.has_value()) << "the disc's own sound";
    EXPECT_EQ(whole.subtitle, SubtitleShown::None());
    EXPECT_EQ(whole.aspect, kAspectStretch);
    // These are globals that outlive the test, so they are put back for the tests that run after
    // it in the same process.
    shutDownWhenDone = 0;
    deinterlaceMode = 0;
    editionIndex = kBuildEditionIndex;
}

// --deinterlace is the run's alone (the converter sets it on its core); without it the stored
// choice holds.
TEST(ConverterOptionsTest, DeinterlacingIsTheOptionsOrLeftOpen)
{
    struct Case {
        std::vector<std::string> args;
        int mode;
    };
    // The mode is 0 for auto, 1 for on and 2 for off. Since 0 is a real choice, an option not
    // given needs its own value, -1, which leaves the stored mode in force.
    for (const Case& c : {Case{{"a"}, -1}, Case{{"--deinterlace", "auto", "a"}, 0}, Case{{"--deinterlace", "on", "a"}, 1},
                          Case{{"--deinterlace", "off", "a"}, 2}}) {
        std::string problem;
        const ConverterOptions options = Parse(c.args, problem);
        ASSERT_EQ(problem, "");
        EXPECT_EQ(options.deinterlace, c.mode);
    }
}

}  // namespace
}  // namespace quarn
