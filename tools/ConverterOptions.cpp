/*
 * Turns the converter's command line into checked options, and those into a range choice and a
 * conversion job. ParseConverterOptions sends the raw arguments through NormalizedArguments, where
 * Qt's parser settles spellings and short forms, then walks the resulting flat list, and only
 * afterwards checks the options against one another and makes paths absolute. SelectedStreams and
 * ChapterRange match a request against what a title really has; ChapterRange writes its range over
 * a choice such as ChoiceFromOptions makes. JobFromOptions joins options and choice with the
 * stored settings, so these must be loaded first. A user's mistake comes back as text in problem,
 * not as an exception.
 */
#include "tools/ConverterOptions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <map>

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QStringList>

#include "base/Settings.h"
#include "conversion/TrackPlan.h"
#include "media/graph/DvdTypes.h"

namespace quarn {

// Written by hand, not built from kOptionNames: a new option or a changed limit has to be entered
// here as well as in the table and in the messages of ParseConverterOptions.
const char* const kConverterUsage =
    "usage: quarn-convert [options] SOURCE\n"
    "SOURCE is a disc device, a folder holding VIDEO_TS, the VIDEO_TS folder or an .iso image.\n"
    "Options take their value as --option VALUE or --option=VALUE; -- ends the options.\n"
    "  --list                list the titles and their streams, then exit (--json: as JSON)\n"
    "  -t, --title N         title to convert (default: the main movie); a list and ranges\n"
    "                        (2,3,5-8) or all convert each into a file of its own\n"
    "  --episodes            the titles that look like a series' episodes (the largest group of\n"
    "                        titles of similar length; a title that plays all of them is left out)\n"
    "  --min-length S        the shortest title taken: with --title all 10 seconds, with\n"
    "                        --episodes 5 minutes unless given\n"
    "  --from HH:MM:SS       start of the range (with --to; default: the whole title)\n"
    "  --to HH:MM:SS         end of the range\n"
    "  -c, --chapters A[-B]  the range from chapter A's start to chapter B's end, to the frame\n"
    "  -a, --audio N         audio stream, from 0 (the one encoded; an MKV file keeps it as it is)\n"
    "  --audio all|LIST      sound tracks to keep, as they are where the container takes them:\n"
    "                        all, or numbers and language codes (0,2 or en,fr); MKV profiles\n"
    "                        keep every track by default\n"
    "  -s, --subtitle N|off  subtitle stream to burn in, from 0 (default: off)\n"
    "  --subtitles all|LIST  subtitle streams to keep as tracks of their own (MKV, MP4); MKV\n"
    "                        profiles keep every one by default\n"
    "  --forced-only         of those, only the cues the disc marks as forced\n"
    "  --add-stereo          beside the sound tracks kept as they are, the first one encoded with\n"
    "                        the profile's codec and channels (AAC stereo), for phones\n"
    "  --aspect stretch|pad|crop   how the picture fits the output (default: stretch)\n"
    "  -e, --edition N       0 AVI, 1 iPod, 2 iPhone, 3 PSP, 4 3GP, 5 Zune, 6 WMV, 7 Pocket PC, 8 FLV\n"
    "  -p, --profile NAME    a profile of the edition, by its name (English or Chinese) or its key\n"
    "                        (default: the edition's defaults)\n"
    "  --list-profiles       list each edition's profiles, key and name, then exit\n"
    "  --copy                the disc as it is, into MKV: the MPEG-2 picture and every track\n"
    "                        copied, nothing re-encoded (the profile mkv_copy)\n"
    "  --output DIR          output folder (default: the stored output folder)\n"
    "  -o FILE               the file, for one title (the profile's extension; a taken name gets _2)\n"
    "  --name PATTERN        the files' names: {disc} {title} {title:02} {chapters} {lang} {profile}\n"
    "  --deinterlace auto|on|off   mend combed pictures and telecined film (auto, the default),\n"
    "                        deinterlace every picture, or leave them as decoded\n"
    "  -q, --quiet           no progress\n"
    "  --progress json|bar   json: the progress as one JSON object a line on standard error, for\n"
    "                        scripts (state, title, percent, position, speed, left, file; at each\n"
    "                        title's end its state done, stopped or failed, warning or error)\n"
    "  -v, --verbose         what the converter, the DVD libraries and FFmpeg say, on standard error\n"
    "  --shutdown            power the computer off after a conversion of over 30 minutes\n"
    "  --version             the program's version, its edition and the libraries it runs on\n"
    "  -h, --help            this text\n";


namespace {

// Takes plain digits only, so a sign, a space or an empty text fails. out is written before the
// range is checked: "12" against a limit of 7 returns false yet leaves 12 in out, so a caller that
// goes on after a failure must reset it.
bool ParseNumber(const std::string& text, int low, int high, int& out)
{
    // Nine digits reach 999999999 at most, which fits an int, so atoi cannot overflow.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::atoi(text.c_str());
    return out >= low && out <= high;
}

}  // namespace

// Splits the text at its commas and sorts the items into numbers and languages: "0,EN" gives the
// number 0 and the language "en". One bad item fails the whole list, and out may by then hold the
// items before it.
bool ParseStreamSelection(const std::string& text, int highest, StreamSelection& out)
{
    // Starting afresh makes a repeated option replace the earlier selection instead of adding to
    // it.
    out = StreamSelection{};
    out.given = true;
    // Tested before the list is read, because "all" would otherwise pass as a three-letter
    // language code.
    if (text == "all") {
        out.all = true;
        return true;
    }
    size_t start = 0;
    // The loop also runs when start equals the size, so that an empty last item is seen: after
    // "0," start is 2, the item is empty and the list is refused. Without a trailing comma start
    // ends one past the size and the loop stops.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        int number = 0;
        if (ParseNumber(item, 0, highest, number)) {
            out.numbers.push_back(number);
        } else if ((item.size() == 2 || item.size() == 3) && std::all_of(item.begin(), item.end(), [](char c) {
                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                   })) {
            std::string lower = item;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out.languages.push_back(lower);
        } else {
            return false;
        }
        start = comma + 1;
    }
    return !out.numbers.empty() || !out.languages.empty();
}

// The result follows the request, numbers first and then languages: with "en" on streams 0 and 2,
// the selection "2,en" gives 2, 0. An empty result is no proof of failure, as "all" on a title
// without streams gives one too; problem tells them apart, and it is not cleared here, so it must
// come in empty.
std::vector<int> SelectedStreams(const StreamSelection& selection, const std::vector<int>& streams,
                                 const std::vector<uint16_t>& languages, const char* kind, std::string& problem)
{
    std::vector<int> chosen;
    // A stream named both by number and by language is kept once, at its first place.
    auto add = [&](int stream) {
        if (std::find(chosen.begin(), chosen.end(), stream) == chosen.end()) chosen.push_back(stream);
    };
    if (selection.all) return streams;
    for (int number : selection.numbers) {
        if (std::find(streams.begin(), streams.end(), number) == streams.end()) {
            problem = "the title has no " + std::string(kind) + " stream " + std::to_string(number) + " (see --list)";
            return {};
        }
        add(number);
    }
    for (const std::string& language : selection.languages) {
        bool found = false;
        // The two vectors run in parallel: languages[i] belongs to streams[i]. A stream past the
        // end of languages matches no language and can be had only by its number or with "all".
        for (size_t i = 0; i < streams.size() && i < languages.size(); ++i) {
            const uint16_t code = languages[i];
            // The code holds two letters, the first in the high byte: 0x656E is "en". Lowering
            // them matches the lower-case form ParseStreamSelection stores. A code of 0 counts as
            // no language.
            const std::string two{static_cast<char>(std::tolower(code >> 8)), static_cast<char>(std::tolower(code & 0xFF))};
            if (code != 0 && (two == language || LanguageCode639_2(code) == language)) {
                add(streams[i]);
                found = true;
            }
        }
        if (!found) {
            problem = "the title has no " + std::string(kind) + " stream in \"" + language + "\" (see --list)";
            return {};
        }
    }
    return chosen;
}

// Copies the pattern and replaces what stands in braces; there is no way to write a literal
// opening brace. An empty result means failure, since an empty name is itself refused.
std::string ExpandName(const std::string& pattern, const NameFields& fields, std::string& problem)
{
    std::string name;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '{') {
            name += pattern[i];
            continue;
        }
        const size_t close = pattern.find('}', i);
        // An opening brace that is never closed takes the rest of the pattern, brace included,
        // which equals no known field and so ends in the error below.
        const std::string field = close == std::string::npos ? pattern.substr(i) : pattern.substr(i + 1, close - i - 1);
        char number[16];
        if (field == "disc") name += fields.disc;
        else if (field == "title") name += std::to_string(fields.title);
        else if (field == "title:02") std::snprintf(number, sizeof number, "%02d", fields.title), name += number;
        else if (field == "chapters") name += fields.chapters;
        else if (field == "lang") name += fields.language;
        else if (field == "profile") name += fields.profile;
        else {
            problem = "--name knows {disc}, {title}, {title:02}, {chapters}, {lang} and {profile}, not {" + field + "}";
            return {};
        }
        i = close == std::string::npos ? pattern.size() : close;
    }
    // The finished name is checked, not the pattern, so a slash or line break brought in by a
    // field such as the disc's name is refused as well.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find_first_of("\n\r") != std::string::npos) {
        problem = "--name makes \"" + name + "\", which is no file's name (no folders, no line breaks)";
        return {};
    }
    return name;
}

int ParseClockTime(const std::string& text)
{
    int h = 0, m = 0, s = 0;
    char extra = 0;
    // The final %c catches anything after the seconds: "1:02:03" fills three fields and passes,
    // "1:02:03x" fills four and fails. %d would take a minus sign, hence the checks against 0.
    // "1:02:03" returns 3723.
    if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &extra) != 3 || h < 0 || h > 99 || m < 0 || m > 59 ||
        s < 0 || s > 59) {
        return -1;
    }
    return h * 3600 + m * 60 + s;
}

namespace {

// The options by their long names, with their short forms; those that take a value.
struct OptionName {
    const char* name;
    const char* shortName;  // "" when none
    bool takesValue;
};
// An entry only makes the parser accept the option; ParseConverterOptions needs a branch for "--"
// and the long name, or it reports the option as unknown. takesValue has to agree with whether
// that branch calls value, as otherwise the branch would read the next entry of the list as its
// value.
constexpr OptionName kOptionNames[] = {
    {"help", "h", false},      {"version", "", false},     {"list", "", false},       {"list-profiles", "", false},
    {"json", "", false},       {"quiet", "q", false},      {"verbose", "v", false},   {"shutdown", "", false},
    {"copy", "", false},       {"episodes", "", false},       {"forced-only", "", false}, {"add-stereo", "", false}, {"title", "t", true},
    {"from", "", true},        {"to", "", true},           {"chapters", "c", true},   {"audio", "a", true},
    {"subtitle", "s", true},   {"subtitles", "", true},    {"aspect", "", true},      {"deinterlace", "", true},
    {"edition", "e", true},    {"profile", "p", true},     {"output", "", true},      {"min-length", "", true},
    {"output-file", "o", true}, {"name", "", true},
    {"progress", "", true},
};

// The arguments as a standard parser reads them (--opt=value, --opt value, short forms, "--"
// ending the options), in their order, each option by its long name: "--name", then its value
// when it takes one; the SOURCE arguments after "--". problem: a parser's complaint.
std::vector<std::string> NormalizedArguments(const std::vector<std::string>& args, std::string& problem)
{
    QCommandLineParser parser;
    // Words after a single dash are long options: -title 3 is --title 3, and -qv is one option
    // named "qv", not -q and -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    std::map<QString, const OptionName*> byName;
    for (const OptionName& o : kOptionNames) {
        QStringList names{QString::fromLatin1(o.name)};
        if (*o.shortName) names << QString::fromLatin1(o.shortName);
        // It is the value name that tells QCommandLineOption to expect a value; without one the
        // option is a plain switch.
        parser.addOption(o.takesValue ? QCommandLineOption(names, QString(), QStringLiteral("value")) : QCommandLineOption(names));
        for (const QString& n : names) byName[n] = &o;
    }
    // Paths are bytes, not always UTF-8 (a Latin-1 folder name): an argument (or an --opt=
    // value) that is not goes through the parser as a stand-in and comes back as it was.
    std::vector<std::string> kept;
    // Bytes that are not valid UTF-8 change on the way through QString, which the comparison
    // notices. They are then kept aside, and a marker character with their index travels in their
    // place: the first becomes character 1 followed by "0", which restore turns back into kept[0].
    auto standIn = [&](const std::string& bytes) {
        if (QString::fromStdString(bytes).toStdString() == bytes) return QString::fromStdString(bytes);
        kept.push_back(bytes);
        return QStringLiteral("\x01%1").arg(kept.size() - 1);
    };
    auto restore = [&](const QString& text) {
        if (text.startsWith(QChar(1))) return kept.at(text.mid(1).toULong());
        return text.toStdString();
    };
    // The parser takes the first entry for the program's name and skips it, so one is put there.
    QStringList list{QStringLiteral("quarn-convert")};
    for (const std::string& a : args) {
        const size_t equals = a.find('=');
        if (a.starts_with("--") && equals != std::string::npos) {
            // Only the part after the first equals sign may be replaced. The option's name has to
            // stay readable to the parser, and a replaced argument as a whole would look like a
            // SOURCE.
            list << QString::fromStdString(a.substr(0, equals + 1)) + standIn(a.substr(equals + 1));
        } else {
            list << standIn(a);
        }
    }
    std::vector<std::string> out;
    if (!parser.parse(list)) {
        const QString error = parser.errorText();
        if (error.startsWith(QStringLiteral("Unknown option"))) {
            problem = "unknown option " + error.section('\'', 1, 1).toStdString();
        } else if (error.startsWith(QStringLiteral("Missing value after"))) {
            // The option's own check says what it needs.
            const QString given = error.section('\'', 1, 1);
            // "-t" without a value comes out as a lone "--title" with problem left empty.
            // ParseConverterOptions then finds nothing after it, and that option's branch gives
            // its own message.
            const auto found = byName.find(QString(given).remove(QRegularExpression(QStringLiteral("^-+"))));
            out.push_back(found != byName.end() ? std::string("--") + found->second->name : given.toStdString());
            return out;
        } else {
            problem = error.toStdString();
        }
        return out;
    }
    // optionNames repeats a name for every use, as it was typed, while values gathers the values
    // from all of an option's spellings. Counting the uses pairs them again: for -t 2 --title 5
    // the first use takes "2" and the second "5". The later one then wins in
    // ParseConverterOptions.
    std::map<const OptionName*, int> taken;  // values used of each option
    for (const QString& name : parser.optionNames()) {
        const OptionName* o = byName.at(name);
        out.push_back(std::string("--") + o->name);
        if (!o->takesValue) continue;
        const QStringList values = parser.values(QString::fromLatin1(o->name));
        const int index = taken[o]++;
        if (index < values.size()) out.push_back(restore(values[index]));
    }
    // Written even when the user gave none, so that a SOURCE beginning with a dash is not read as
    // an option.
    out.push_back("--");
    for (const QString& source : parser.positionalArguments()) out.push_back(restore(source));
    return out;
}

}  // namespace

// Callers must look at problem first: on an error the options come back as far as they were
// filled, not reset to their defaults.
ConverterOptions ParseConverterOptions(const std::vector<std::string>& given, std::string& problem)
{
    ConverterOptions options;
    problem.clear();
    auto fail = [&](const std::string& what) {
        problem = what;
        return options;
    };
    // Asking for help (or the version) wins over whatever else is wrong.
    for (const std::string& a : given) {
        // Read from the raw arguments, before the parser can complain of a bad option elsewhere.
        // Stopping at "--" leaves a SOURCE named "-h" usable.
        if (a == "--") break;
        if (a == "--help" || a == "-h") {
            options.help = true;
            return options;
        }
        if (a == "--version") {
            options.version = true;
            return options;
        }
    }
    const std::vector<std::string> args = NormalizedArguments(given, problem);
    if (!problem.empty()) return options;
    bool sources = false;  // past "--": SOURCE arguments only
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!sources && a == "--") {
            sources = true;
            continue;
        }
        if (sources) {
            if (!options.source.empty()) return fail("only one SOURCE");
            options.source = a;
            continue;
        }
        // Moves i on to the value, so the loop does not take it for an option next. It fails only
        // at the end of the list, which is how NormalizedArguments passes on a missing value.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help") {
            options.help = true;
            return options;
        } else if (a == "--version") {
            options.version = true;
            return options;
        } else if (a == "--list") {
            options.list = true;
        } else if (a == "--list-profiles") {
            options.listProfiles = true;
        } else if (a == "--json") {
            options.json = true;
        } else if (a == "--quiet") {
            options.quiet = true;
        } else if (a == "--verbose") {
            options.verbose = true;
        } else if (a == "--shutdown") {
            options.shutdown = true;
        } else if (a == "--title") {
            // One title, a list of them and ranges (2,3,5-8), or all.
            options.titles.clear();
            options.allTitles = value(v) && v == "all";
            // "3,2-4" gives 3, 2, 4: ranges are spelled out, the order asked for is kept and
            // repeats are dropped. A part without a dash is its own first and last. A missing
            // value leaves v empty, whose single empty part fails the number check.
            for (size_t from = 0; !options.allTitles && from <= v.size();) {
                const size_t comma = std::min(v.find(',', from), v.size());
                const std::string part = v.substr(from, comma - from);
                const size_t dash = part.find('-');
                int first = 0, last = 0;
                if (!ParseNumber(part.substr(0, dash), 1, 99, first) ||
                    !ParseNumber(dash == std::string::npos ? part : part.substr(dash + 1), 1, 99, last) || last < first) {
                    return fail("--title needs a number from 1 to 99, a list of them and ranges (2,3,5-8), or all");
                }
                for (int t = first; t <= last; ++t) {
                    if (std::find(options.titles.begin(), options.titles.end(), t) == options.titles.end()) options.titles.push_back(t);
                }
                from = comma + 1;
            }
            // Set only when exactly one title was asked for, also when a range such as 5-5 comes
            // down to one. With "all" or several titles it is 0.
            options.title = options.titles.size() == 1 ? options.titles.front() : 0;
        } else if (a == "--output-file") {
            if (!value(options.outputFile) || options.outputFile.empty()) return fail("-o needs a file");
        } else if (a == "--name") {
            if (!value(options.namePattern) || options.namePattern.empty()) return fail("--name needs a pattern");
        } else if (a == "--progress") {
            if (!value(v) || (v != "json" && v != "bar")) return fail("--progress needs json or bar");
            options.progressJson = v == "json";
        } else if (a == "--episodes") {
            options.episodes = true;
        } else if (a == "--min-length") {
            // 0 is a valid answer and differs from -1, which stands for not given.
            if (!value(v) || !ParseNumber(v, 0, 24 * 3600, options.minLength)) return fail("--min-length needs a number of seconds");
        } else if (a == "--from") {
            if (!value(options.from) || ParseClockTime(options.from) < 0) return fail("--from needs HH:MM:SS");
        } else if (a == "--chapters") {
            // "3" gives first and last 3, "3-5" gives 3 and 5. In "3-5-6" the second part is
            // "5-6", which is no number, so it fails.
            const size_t dash = value(v) ? v.find('-') : std::string::npos;
            const std::string first = v.substr(0, dash);
            const std::string last = dash == std::string::npos ? first : v.substr(dash + 1);
            if (v.empty() || !ParseNumber(first, 1, 999, options.firstChapter) || !ParseNumber(last, 1, 999, options.lastChapter) ||
                options.lastChapter < options.firstChapter) {
                return fail("--chapters needs a chapter or a range of them, such as 3 or 3-5");
            }
        } else if (a == "--to") {
            if (!value(options.to) || ParseClockTime(options.to) < 0) return fail("--to needs HH:MM:SS");
        } else if (a == "--audio") {
            if (!value(v)) return fail("--audio needs a number from 0 to 7, a list or all");
            if (!ParseNumber(v, 0, 7, options.audio)) {
                // Drops the number an earlier --audio set, and also one ParseNumber wrote before
                // finding it out of range.
                options.audio = -1;
                if (!ParseStreamSelection(v, 7, options.audioTracks)) {
                    return fail("--audio needs a number from 0 to 7, all, or a list of numbers and language codes (0,2 or en,fr)");
                }
            }
        } else if (a == "--subtitles") {
            if (!value(v) || !ParseStreamSelection(v, 31, options.softSubtitles)) {
                return fail("--subtitles needs all, or a list of numbers from 0 to 31 and language codes (0,3 or en)");
            }
        } else if (a == "--forced-only") {
            options.forcedOnly = true;
        } else if (a == "--add-stereo") {
            options.addStereo = true;
        } else if (a == "--subtitle") {
            if (!value(v)) return fail("--subtitle needs a number or off");
            if (v == "off") options.subtitle = -1;
            else if (!ParseNumber(v, 0, 31, options.subtitle)) return fail("--subtitle needs a number from 0 to 31 or off");
        } else if (a == "--aspect") {
            if (!value(v)) return fail("--aspect needs stretch, pad or crop");
            if (v == "stretch") options.aspect = kAspectStretch;
            else if (v == "pad") options.aspect = kAspectPad;
            else if (v == "crop") options.aspect = kAspectCrop;
            else return fail("--aspect needs stretch, pad or crop");
        } else if (a == "--deinterlace") {
            if (!value(v)) return fail("--deinterlace needs auto, on or off");
            if (v == "auto") options.deinterlace = 0;
            else if (v == "on") options.deinterlace = 1;
            else if (v == "off") options.deinterlace = 2;
            else return fail("--deinterlace needs auto, on or off");
        } else if (a == "--edition") {
            if (!value(v) || !ParseNumber(v, 0, kEditionCount - 1, options.edition)) {
                // The limit is spelled out here and in the usage text, while the check takes it
                // from kEditionCount; all of them have to change together.
                return fail("--edition needs a number from 0 to 8");
            }
        } else if (a == "--profile") {
            if (!value(options.profile)) return fail("--profile needs a name");
        } else if (a == "--copy") {
            options.copy = true;
        } else if (a == "--output") {
            if (!value(options.output) || options.output.empty()) return fail("--output needs a folder");
        } else {
            return fail("unknown option " + a);
        }
    }
    // The checks between options wait until the whole list is read, so the order in which the user
    // gave them does not matter.
    if (options.source.empty() && !options.listProfiles) return fail("no SOURCE given");
    // From here on both times are set or neither is, which lets ChoiceFromOptions test only from.
    // Whether the end comes after the start is not looked at here.
    if (options.from.empty() != options.to.empty()) return fail("--from and --to go together");
    if (options.firstChapter > 0 && !options.from.empty()) return fail("--chapters or --from and --to, not both");
    if (options.copy && !options.profile.empty() && options.profile != kCopyProfile) {
        return fail("--copy is a profile of its own: not with --profile");
    }
    // Makes --copy a mere spelling of --profile mkv_copy, so the profile alone says what to do.
    // Naming that same profile beside --copy is accepted.
    if (options.copy) options.profile = kCopyProfile;
    if (options.episodes && (!options.titles.empty() || options.allTitles)) return fail("--episodes or --title, not both");
    if (!options.outputFile.empty()) {
        if (options.allTitles || options.episodes || options.titles.size() > 1) {
            return fail("-o names one file: with several titles, use --name");
        }
        if (!options.output.empty() || !options.namePattern.empty()) return fail("-o, or --output and --name, not both");
        std::error_code error;
        const std::filesystem::path file = std::filesystem::absolute(options.outputFile, error);
        // A path that ends in a slash has an empty file name, so "films/" is refused while
        // "films/a.mkv" passes.
        if (file.filename().empty()) return fail("-o needs a file, not a folder");
        options.outputFile = file.string();
    }
    // Paths are taken relative to where the converter was started, before it moves to its folder.
    std::error_code error;
    if (!options.source.empty()) options.source = std::filesystem::absolute(options.source, error).string();
    if (!options.output.empty()) {
        options.output = std::filesystem::absolute(options.output, error).string();
        if (options.output.back() != '/') options.output += '/';
    }
    return options;
}

// Knows nothing of --chapters: with that option the choice stays at the whole title until
// ChapterRange changes it.
RangeChoice ChoiceFromOptions(const ConverterOptions& options)
{
    RangeChoice choice;
    choice.mode = RangeMode::WholeTitle;
    choice.aspect = options.aspect;
    // Without --audio N, also when --audio named a list, the default of RangeChoice stays.
    if (options.audio >= 0) choice.audio = options.audio;
    choice.subtitle = options.subtitle >= 0 ? SubtitleShown::Of(options.subtitle) : SubtitleShown::None();
    if (!options.from.empty()) {
        // Cannot be -1, because ParseConverterOptions has already refused malformed times. 3723
        // seconds are packed as 1, 2 and 3: 3723 / 3600, then 123 / 60, then 3723 % 60.
        const int from = ParseClockTime(options.from);
        const int to = ParseClockTime(options.to);
        choice.mode = RangeMode::Between;
        // Frame byte 10, as the range dialog builds its times.
        choice.start = PackHmsf(from / 3600, from % 3600 / 60, from % 60, 10);
        choice.end = PackHmsf(to / 3600, to % 3600 / 60, to % 60, 10);
    }
    return choice;
}

// Needs firstChapter to be at least 1 and not above lastChapter, as ParseConverterOptions ensures
// when --chapters is given. Without the option it is 0, and the index below would fall outside the
// vector. choice is touched only after both checks have passed.
bool ChapterRange(const ConverterOptions& options, const std::vector<int64_t>& chapterStarts90k, int64_t length90k,
                  RangeChoice& choice, std::string& problem)
{
    const int chapters = static_cast<int>(chapterStarts90k.size());
    if (options.lastChapter > chapters) {
        problem = "the title has " + std::to_string(chapters) + " chapter(s), not " + std::to_string(options.lastChapter);
        return false;
    }
    const int64_t start = chapterStarts90k[static_cast<size_t>(options.firstChapter - 1)];
    // Chapters count from 1 and the vector from 0, so index lastChapter is the start of the
    // chapter after the last one. With starts 0, 27000000 and 54000000, chapters 2-2 end at
    // 54000000, while 2-3 end at length90k.
    const int64_t end = options.lastChapter < chapters ? chapterStarts90k[static_cast<size_t>(options.lastChapter)] : length90k;
    if (end <= start) {
        problem = "the title's chapters " + std::to_string(options.firstChapter) + "-" + std::to_string(options.lastChapter) +
                  " hold no time";
        return false;
    }
    choice.mode = RangeMode::Between;
    choice.start90k = start;
    choice.end90k = end;
    // The whole seconds they fall in, for what shows the range in seconds.
    const int64_t from = start / 90000;
    // The start is rounded down and the end up, so the whole seconds enclose the exact range: an
    // end of 54045000, or 600.5 seconds, becomes 601, and a start of 27045000, or 300.5 seconds,
    // becomes 300.
    const int64_t to = (end + 89999) / 90000;
    choice.start = PackHmsf(static_cast<int>(from / 3600), static_cast<int>(from % 3600 / 60), static_cast<int>(from % 60), 10);
    choice.end = PackHmsf(static_cast<int>(to / 3600), static_cast<int>(to % 3600 / 60), static_cast<int>(to % 60), 10);
    return true;
}

// Reads the stored OutputSettings, outputFolder and pspFileNumber, so what they hold at the call
// decides the job. The stream selections, -o and the name pattern are not copied into it and stay
// in options.
ConversionJob JobFromOptions(const ConverterOptions& options, const std::string& discName, const RangeChoice& choice,
                             const std::optional<OutputSettingsRecord>& profile)
{
    ConversionJob job;
    job.source = options.source;
    job.discName = discName;
    // 0 unless exactly one title was asked for, so a run over several titles gets no usable number
    // from here.
    job.title = options.title;
    job.choice = choice;
    job.edition = options.edition;
    job.output = profile ? *profile : OutputSettings;
    // The defaults go into the job's own record and leave the stored settings as they were. A
    // profile whose applied is 0 is filled in the same way.
    if (job.output.applied == 0) ApplyEditionDefaults(job.output, job.edition);
    // --output is already absolute and ends in a slash here; the stored folder is taken as it
    // stands.
    job.folder = options.output.empty() ? outputFolder : options.output;
    job.pspFileNumber = pspFileNumber;
    job.shutDownWhenDone = options.shutdown;
    return job;
}

}  // namespace quarn
