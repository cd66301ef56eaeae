// quarn-convert: the converter without a window, for batch use and scripts. It drives the same
// playback core, conversion run, settings, profiles and libraries as the windowed program.

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "base/AppFolder.h"
#include "base/Log.h"
#include "base/Translation.h"
#include "base/Edition.h"
#include "base/Settings.h"
#include "conversion/CompletionActions.h"
#include "conversion/EditionPolicy.h"
#include "conversion/Episodes.h"
#include "conversion/ConversionSession.h"
#include "desktop/LogindPowerControl.h"
#include "conversion/MediaLibrary.h"
#include "conversion/OutputNaming.h"
#include "conversion/OutputPlan.h"
#include "conversion/TrackPlan.h"
#include "player/CDvdMpcCore.h"
#include "media/graph/DvdDisc.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileCatalogue.h"
#include "profiles/ProfileChoice.h"
#include "profiles/ProfileTexts.h"
#include "tools/ConverterOptions.h"

extern "C" {
#include <dvdnav/dvdnav.h>
#include <dvdread/version.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace {

using namespace quarn;
namespace fs = std::filesystem;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

std::atomic<int> interrupted{0};

// What this program prints as its results (the list, the file written). The libraries print
// their warnings to standard output (libdvdread's checks of damaged navigation data, thousands
// of lines on a bad disc): the process's standard output goes to them no more, and the results
// go to where it pointed.
FILE* results = stdout;

void KeepStandardOutputForResults()
{
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    FILE* kept = saved >= 0 ? ::fdopen(saved, "w") : nullptr;
    if (!kept) {
        if (saved >= 0) ::close(saved);
        return;
    }
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (sink < 0) {
        std::fclose(kept);
        return;
    }
    ::dup2(sink, STDOUT_FILENO);
    ::close(sink);
    results = kept;
}

// The longest the main-movie search plays the disc.
constexpr int kMainMovieBudgetMs = 30000;

// Until the run starts writing, a signal ends the program from the handler: opening a disc on a
// slow drive or share reads for many seconds without a place to look at a flag.
volatile std::sig_atomic_t endAtOnce = 1;

void OnSignal(int)
{
    if (endAtOnce) {
        static const char kText[] = "quarn-convert: interrupted; nothing was written\n";
        [[maybe_unused]] const ssize_t said = ::write(STDERR_FILENO, kText, sizeof kText - 1);
        ::_exit(kExitInterrupted);
    }
    interrupted = 1;
}

using Options = ConverterOptions;

int Usage(const std::string& problem)
{
    if (!problem.empty()) std::fprintf(stderr, "quarn-convert: %s\n", problem.c_str());
    std::fputs(kConverterUsage, stderr);
    return kExitUsage;
}

std::string Clock(double seconds)
{
    const int s = seconds < 0 ? 0 : static_cast<int>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, s % 3600 / 60, s % 60);
    return text;
}

std::string Language(uint16_t code)
{
    if (code == 0) return "";
    return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

double Seconds(const DvdTitleFacts& title)
{
    return static_cast<double>(title.duration90k) / 90000.0;
}

// The title's length as the list shows it, to a tenth of a second: "HH:MM:SS.t".
std::string Length(const DvdTitleFacts& title)
{
    const double seconds = std::round(Seconds(title) * 10) / 10;
    const int whole = static_cast<int>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%s.%d", Clock(whole).c_str(), static_cast<int>(std::lround((seconds - whole) * 10)) % 10);
    return text;
}

// The last whole second a range may end at: the one the title ends in (an end there is the
// title's end).
int LastEndSecond(const DvdTitleFacts& title)
{
    return static_cast<int>(std::ceil(Seconds(title) - 1e-9));
}

// The number a stream's packets carry: MPEG audio 0xC0 + n, else a private stream's sub-id.
int StreamId(DVD_AUDIO_FORMAT format, int physical)
{
    switch (format) {
    case DVD_AudioFormat_AC3: return 0x80 + physical;
    case DVD_AudioFormat_DTS: return 0x88 + physical;
    case DVD_AudioFormat_LPCM: return 0xA0 + physical;
    default: return 0xC0 + physical;
    }
}

// What a stream is for, as its code extension says.
const char* SoundExtension(int code)
{
    switch (code) {
    case 1: return "normal";
    case 2: return "visually_impaired";
    case 3:
    case 4: return "commentary";
    default: return "unspecified";
    }
}

const char* SubtitleExtension(int code)
{
    switch (code) {
    case 1: return "normal";
    case 2: return "large";
    case 3: return "children";
    case 5:
    case 6: return "captions";
    case 7: return "children_captions";
    case 9: return "forced";
    case 13:
    case 14: return "commentary";
    case 15: return "children_commentary";
    default: return "unspecified";
    }
}

int FindMainMovie(ConversionSession& session, int titleCount);

// The title a run without --title converts: the disc played fast from its start to the first
// title of half an hour or more, else the longest title.
int MainMovieOf(const Options& options, const DvdDisc& disc)
{
    // With one title of half an hour at most, the search can only end in the longest: no need
    // to play the disc to know.
    int longTitles = 0;
    for (int t = 1; t <= disc.TitleCount(); ++t) {
        const DvdTitleFacts* facts = disc.Title(t);
        if (facts && facts->usable && facts->duration90k >= int64_t{kMainMovieSeconds} * 90000) ++longTitles;
    }
    if (longTitles <= 1) return disc.LongestUsableTitle();
    MediaLibrary media;
    LogindPowerControl power;
    ConversionSession session(media, power);
    int title = session.Open(options.source) ? FindMainMovie(session, disc.UsableTitleCount()) : 0;
    return title > 0 ? title : disc.LongestUsableTitle();
}

int List(const Options& options)
{
    DvdDisc disc;
    if (!disc.Open(options.source) || disc.UsableTitleCount() == 0) {
        std::fprintf(stderr, "quarn-convert: %s is not a readable DVD\n", options.source.c_str());
        return kExitUsage;
    }
    const std::string discName = DiscNameOf(options.source);
    const int mainMovie = MainMovieOf(options, disc);
    QJsonArray titles;
    for (int t = 1; t <= disc.TitleCount(); ++t) {
        const DvdTitleFacts* title = disc.Title(t);
        if (!title->usable) continue;  // damage in the title table, not a title
        const DvdTitleSetFacts* set = disc.TitleSet(title->titleSet);
        QJsonArray audio, subtitles;
        if (set) {
            // LPCM's sample size; the coded formats have none.
            auto bits = [](const DVD_AudioAttributes& a) { return a.AudioFormat == DVD_AudioFormat_LPCM ? a.bQuantization : 0; };
            // The streams the title carries, by their numbers in the title set.
            for (int n : title->audioStreams) {
                const DVD_AudioAttributes& a = set->audio[static_cast<size_t>(n)];
                audio.append(QJsonObject{{"number", n},
                                         {"stream_id", StreamId(a.AudioFormat, title->audioPhysical[n])},
                                         {"language", QString::fromStdString(Language(a.Language))},
                                         {"format", AudioFormatName(a.AudioFormat)},
                                         {"channels", a.bNumberOfChannels},
                                         {"sample_rate", static_cast<int>(a.dwFrequency)},
                                         {"bits", bits(a)},
                                         {"code_extension", SoundExtension(a.codeExtension)},
                                         {"default", title->defaultAudio == n},
                                         {"present", title->CarriesAudio(n)}});
            }
            for (int n : title->subpictureStreams) {
                const DVD_SubpictureAttributes& s = set->subpictures[static_cast<size_t>(n)];
                subtitles.append(QJsonObject{{"number", n},
                                             {"stream_id", 0x20 + title->subpicturePhysical[n]},
                                             {"language", QString::fromStdString(Language(s.Language))},
                                             {"code_extension", SubtitleExtension(s.codeExtension)},
                                             {"default", title->defaultSubpicture == n},
                                             {"forced", s.forced}});
            }
        }
        // Where each chapter starts, for --chapters: seconds from the title's start, to the millisecond.
        QJsonArray chapterStarts;
        for (int64_t start : title->chapterStarts90k) chapterStarts.append(std::round(static_cast<double>(start) / 90.0) / 1000.0);
        // The picture: its size, rate and shape from the title set, and what its pictures are
        // (film, video, or both) from their first seconds.
        QJsonObject video;
        if (set) {
            const DvdDisc::PictureKinds kinds = disc.PictureKindsOf(options.source, t);
            video = QJsonObject{{"width", static_cast<int>(set->video.ulSourceResolutionX)},
                                {"height", static_cast<int>(set->video.ulSourceResolutionY)},
                                {"frame_rate", set->video.ulFrameRate == 25 ? 25.0 : 29.97},
                                {"display_aspect", QString("%1:%2").arg(set->video.ulAspectX).arg(set->video.ulAspectY)},
                                {"film", kinds.film},
                                {"interlaced", kinds.video}};
        }
        titles.append(QJsonObject{{"number", t},
                                  {"main_movie", t == mainMovie},
                                  {"plays_all", PlaysAll(disc, t)},
                                  {"video", video},
                                  {"angles", title->angles},
                                  {"duration_seconds", title ? std::round(Seconds(*title) * 10) / 10 : 0.0},
                                  {"length", QString::fromStdString(Length(*title))},
                                  {"chapters", title ? title->chapters : 0},
                                  {"chapter_starts_seconds", chapterStarts},
                                  {"audio", audio},
                                  {"subtitles", subtitles}});
    }
    if (options.json) {
        // "version": the shape of this object; a script checks it before it reads on.
        const QJsonObject root{{"version", 2}, {"disc_name", QString::fromStdString(discName)},
                               {"main_movie", mainMovie}, {"titles", titles}};
        std::fprintf(results, "%s", QJsonDocument(root).toJson(QJsonDocument::Indented).constData());
        return kExitOk;
    }
    std::fprintf(results, "Disc %s: %d title(s)\n", discName.c_str(), disc.UsableTitleCount());
    for (const QJsonValue& value : titles) {
        const QJsonObject t = value.toObject();
        std::fprintf(results, "Title %d: %s, %d chapter(s)%s%s\n", t["number"].toInt(), t["length"].toString().toStdString().c_str(),
                    t["chapters"].toInt(), t["main_movie"].toBool() ? ", the main movie" : "",
                    t["plays_all"].toBool() ? ", plays other titles in a row" : "");
        for (const QJsonValue& a : t["audio"].toArray()) {
            const QJsonObject o = a.toObject();
            std::fprintf(results, "  audio %d: %s %s, %d channel(s)%s\n", o["number"].toInt(),
                        o["language"].toString().toStdString().c_str(), o["format"].toString().toStdString().c_str(),
                        o["channels"].toInt(), o["present"].toBool() ? "" : " (declared, not on the disc)");
        }
        for (const QJsonValue& s : t["subtitles"].toArray()) {
            const QJsonObject o = s.toObject();
            std::fprintf(results, "  subtitle %d: %s%s\n", o["number"].toInt(), o["language"].toString().toStdString().c_str(),
                        o["forced"].toBool() ? " (forced)" : "");
        }
    }
    return kExitOk;
}

// The job's sound and subtitle tracks from the options; why they cannot be written ("" when they can).
std::string ChooseTracks(const Options& options, const DvdTitleFacts& title, const DvdTitleSetFacts& set, ConversionJob& job)
{
    const ContainerRow* container = WrittenContainer(job);
    std::string problem;
    if (options.audioTracks.given) {
        std::vector<int> present;
        std::vector<uint16_t> languages;
        for (int n : title.audioStreams) {
            if (!title.CarriesAudio(n) || n >= static_cast<int>(set.audio.size())) continue;
            present.push_back(n);
            languages.push_back(set.audio[static_cast<size_t>(n)].Language);
        }
        std::vector<AudioTrack> tracks;
        for (int stream : SelectedStreams(options.audioTracks, present, languages, "audio", problem)) {
            tracks.push_back({stream, SoundHandling::Keep});
        }
        if (!problem.empty()) return problem;
        job.tracks.audio = tracks;
    } else if (options.audio >= 0 && container && container->libraryFiles) {
        // One stream asked for: a library's file keeps that one alone.
        job.tracks.audio = std::vector<AudioTrack>{{options.audio, SoundHandling::Keep}};
    }
    if (options.addStereo) {
        // The kept tracks (those asked for, or every one of a library's file), and the first of
        // them once more, encoded.
        std::vector<AudioTrack> tracks;
        if (job.tracks.audio) {
            tracks = *job.tracks.audio;
        } else if (options.audio >= 0) {
            tracks.push_back({options.audio, SoundHandling::Keep});
        } else if (container && container->libraryFiles) {
            for (int n : title.audioStreams) {
                if (title.CarriesAudio(n)) tracks.push_back({n, SoundHandling::Keep});
            }
        }
        if (tracks.empty()) return "--add-stereo goes with sound tracks kept as they are (--audio, or an MKV profile)";
        if (std::none_of(tracks.begin(), tracks.end(), [](const AudioTrack& t) { return t.how == SoundHandling::Encode; })) {
            tracks.push_back({tracks.front().stream, SoundHandling::Encode});
        }
        job.tracks.audio = tracks;
    }
    if (options.softSubtitles.given || options.forcedOnly) {
        StreamSelection selection = options.softSubtitles;
        if (!selection.given) selection.all = true;  // --forced-only alone: every stream's forced cues
        std::vector<uint16_t> languages;
        for (int n : title.subpictureStreams) {
            languages.push_back(n < static_cast<int>(set.subpictures.size()) ? set.subpictures[static_cast<size_t>(n)].Language : 0);
        }
        std::vector<SubtitleTrack> tracks;
        for (int stream : SelectedStreams(selection, title.subpictureStreams, languages, "subtitle", problem)) {
            tracks.push_back({stream, SubtitleHandling::Soft, options.forcedOnly});
        }
        if (!problem.empty()) return problem;
        job.tracks.subtitles = tracks;
    }
    const TrackPlan plan = PlanTracks(job, title, set, title.defaultAudio, container);
    if (!plan.problem.empty()) return plan.problem;
    if (!options.quiet && !plan.tracks.empty()) {
        const TrackCounts counts = CountTracks(plan);
        std::fprintf(stderr, "Tracks: %d sound (%d as on the disc), %d subtitle%s\n", counts.sound, counts.asOnDisc,
                     counts.subtitles, counts.subtitles == 1 ? "" : "s");
    }
    return {};
}

// The main movie, found by playing the disc fast from its start (menus answer themselves);
// 0 when the search gave up or 30 seconds passed.
int FindMainMovie(ConversionSession& session, int titleCount)
{
    session.StartMainMovieSearch(titleCount);
    session.WaitFor([&] { return !session.Finder().Searching(); }, kMainMovieBudgetMs);
    session.EndMainMovieSearch();
    return session.Finder().Found();
}

class Progress {
public:
    // json: one JSON object a line for scripts, at most every half second, whatever quiet says.
    Progress(bool quiet, bool json, int title)
        : quiet_(quiet && !json), json_(json), title_(title), terminal_(::isatty(STDERR_FILENO) == 1)
    {
    }

    void Show(ConversionRun& run)
    {
        if (quiet_) return;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        const double percent = std::max(0.0, std::min(100.0, run.Percent()));
        const double done = run.currentPosition - run.conversionStart;
        const double speed = elapsed > 0 ? done / elapsed : 0;
        const double left = speed > 0 ? (run.conversionDuration - done) / speed : 0;
        if (json_) {
            if (elapsed < nextJson_ && percent < 100) return;
            nextJson_ = elapsed + 0.5;
            QJsonObject line{{"state", "converting"}, {"title", title_},        {"percent", std::round(percent * 10) / 10},
                             {"position", static_cast<int>(run.currentPosition)}, {"speed", std::round(speed * 10) / 10},
                             {"left", std::round(left)}, {"file", QString::fromStdString(run.Plan().path)}};
            Emit(line);
            return;
        }
        // A copy is bound by reading: how fast the disc's streams are written says how fast it reads.
        char rate[32] = "";
        if (IsCopy(run.Job().output) && elapsed > 0) {
            std::error_code error;
            const auto bytes = fs::file_size(run.Plan().path, error);
            if (!error) std::snprintf(rate, sizeof rate, " %.1f MB/s", static_cast<double>(bytes) / 1e6 / elapsed);
        }
        if (terminal_) {
            const int width = 30;
            const int filled = static_cast<int>(percent / 100 * width);
            std::fprintf(stderr, "\r[%s%s] %5.1f%%  %s elapsed  %5.1fx%s  %s left ",
                         std::string(static_cast<size_t>(filled), '#').c_str(),
                         std::string(static_cast<size_t>(width - filled), '-').c_str(), percent,
                         Clock(elapsed).c_str(), speed, rate, Clock(left).c_str());
        } else if (percent >= nextLine_ || (percent >= 100 && lastLine_ < 100)) {
            // A line every tenth, and the last at 100 % whatever came before it.
            std::fprintf(stderr, "%.1f%% %s elapsed %.1fx%s %s left\n", percent, Clock(elapsed).c_str(), speed, rate,
                         Clock(left).c_str());
            nextLine_ = percent + 10;
            lastLine_ = percent;
        }
        // Nobody reads it any more (a pipe closed early): the run goes on without progress.
        if (std::fflush(stderr) != 0 || std::ferror(stderr)) quiet_ = true;
    }
    void End()
    {
        if (!quiet_ && !json_ && terminal_) std::fputc('\n', stderr);
    }

    // The title's end, for scripts: done, stopped or failed, its file, what the disc could not give.
    void Ended(const RunResult& result, bool written)
    {
        if (!json_) return;
        const char* state = result.outcome == RunOutcome::Completed ? "done" : result.outcome == RunOutcome::Stopped ? "stopped" : "failed";
        QJsonObject line{{"state", state}, {"title", title_}};
        if (written) line["file"] = QString::fromStdString(result.path);
        if (!result.reason.empty()) {
            line[result.outcome == RunOutcome::Failed ? "error" : "warning"] = QString::fromStdString(result.reason);
        }
        Emit(line);
    }

private:
    void Emit(const QJsonObject& line)
    {
        std::fprintf(stderr, "%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
        if (std::fflush(stderr) != 0 || std::ferror(stderr)) json_ = false, quiet_ = true;
    }

    bool quiet_;
    bool terminal_;
    double nextLine_ = 0;
    double lastLine_ = -1;
    bool json_;
    int title_;
    double nextJson_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// -o FILE and --name PATTERN: the file's folder and name. A PSP movie is named by its number.
std::string NameTheFile(const Options& options, const DvdTitleFacts& facts, const DvdTitleSetFacts& set, int title,
                        ConversionJob& job)
{
    if (options.outputFile.empty() && options.namePattern.empty()) return {};
    if (WritesPspMovie(job.edition, job.output.format)) {
        return "a PSP movie is named by its number (MAQ10001.MP4): -o and --name do not apply";
    }
    const ContainerRow* container = WrittenContainer(job);
    const std::string extension = container ? std::string(container->extension) : job.output.format;
    if (!options.outputFile.empty()) {
        const fs::path file(options.outputFile);
        std::string name = file.filename().string();
        const fs::path given = file.extension();
        if (!given.empty() && given.string() != "." + extension) {
            return "the profile writes ." + extension + " files, not " + given.string() + " (-o " + file.filename().string() + ")";
        }
        if (!given.empty()) name = file.stem().string();
        job.folder = file.parent_path().string() + "/";
        job.fileName = name;
        return {};
    }
    NameFields fields;
    fields.disc = job.discName;
    fields.title = title;
    if (options.firstChapter > 0) {
        fields.chapters = options.firstChapter == options.lastChapter
                              ? std::to_string(options.firstChapter)
                              : std::to_string(options.firstChapter) + "-" + std::to_string(options.lastChapter);
    }
    if (facts.defaultAudio >= 0 && facts.defaultAudio < static_cast<int>(set.audio.size())) {
        fields.language = LanguageCode639_2(set.audio[static_cast<size_t>(facts.defaultAudio)].Language);
    }
    fields.profile = options.profile;
    std::string problem;
    job.fileName = ExpandName(options.namePattern, fields, problem);
    return problem;
}

int NothingWritten()
{
    std::fprintf(stderr, "quarn-convert: interrupted; nothing was written\n");
    return kExitInterrupted;
}

// Converts one title of the open disc; its file's path goes on standard output. Returns the
// exit status a run of it alone has (a title that does not fit the options: kExitUsage).
int ConvertTitle(ConversionSession& session, const DvdDisc& disc, const Options& options,
                 const std::optional<OutputSettingsRecord>& profile, int title)
{
    auto nothingWritten = NothingWritten;
    const DvdTitleFacts* facts = disc.Title(title);
    const DvdTitleSetFacts* set = facts ? disc.TitleSet(facts->titleSet) : nullptr;
    if (!facts || !set) {
        std::fprintf(stderr, "quarn-convert: the disc has no playable title\n");
        return kExitFailed;
    }
    if (options.audio >= 0 && !facts->HasAudio(options.audio)) {
        return Usage("title " + std::to_string(title) + " has no audio stream " + std::to_string(options.audio) +
                     " (it has " + std::to_string(facts->audioStreams.size()) + "; see --list)");
    }
    if (options.audio >= 0 && !facts->CarriesAudio(options.audio)) {
        std::fprintf(stderr,
                     "quarn-convert: title %d declares audio stream %d, but the disc holds none of its sound "
                     "(see --list); choose another one\n",
                     title, options.audio);
        return kExitFailed;
    }
    if (options.subtitle >= 0 && !facts->HasSubpicture(options.subtitle)) {
        return Usage("title " + std::to_string(title) + " has no subtitle stream " + std::to_string(options.subtitle) +
                     " (it has " + std::to_string(facts->subpictureStreams.size()) + "; see --list)");
    }
    if (!options.from.empty()) {
        const int from = ParseClockTime(options.from);
        const int to = ParseClockTime(options.to);
        if (from >= Seconds(*facts)) return Usage("--from lies beyond the title's end (" + Length(*facts) + ")");
        if (to > LastEndSecond(*facts)) return Usage("--to lies beyond the title's end (" + Length(*facts) + ")");
        if (from >= to) return Usage("--from must come before --to");
    }
    RangeChoice choice = ChoiceFromOptions(options);
    if (options.firstChapter > 0) {
        std::string problem;
        if (!ChapterRange(options, facts->chapterStarts90k, facts->duration90k, choice, problem)) return Usage(problem);
    }
    ConversionJob job = JobFromOptions(options, session.DiscName(), choice, profile);
    job.title = title;
    if (const std::string problem = NameTheFile(options, *facts, *set, title, job); !problem.empty()) return Usage(problem);
    if (const std::string problem = ChooseTracks(options, *facts, *set, job); !problem.empty()) return Usage(problem);

    // From the title's start, with delivery held until the run is ready for it.
    if (!session.PlayTitleHeld(title, [] { return false; })) {
        std::fprintf(stderr, "quarn-convert: title %d does not play (nothing of it could be read)\n", title);
        return kExitFailed;
    }
    Progress progress(options.quiet, options.progressJson, title);
    session.onTime = [&] { progress.Show(session.Run()); };
    endAtOnce = 0;
    if (interrupted) return nothingWritten();
    if (!session.StartRun(job)) return kExitFailed;  // the reason was shown
    bool stopping = false;
    session.WaitFor([&] {
        if (interrupted && !stopping) {
            stopping = true;
            session.StopRun();
        }
        return session.result.has_value();
    }, INT32_MAX);
    // A completed run's last line says 100 %: the last seconds' times come after the run has them.
    if (session.result->outcome == RunOutcome::Completed) progress.Show(session.Run());
    progress.End();
    const RunResult& result = *session.result;
    // A path is printed only for a file that holds what was converted.
    std::error_code error;
    const bool written = fs::is_regular_file(result.path, error) && fs::file_size(result.path, error) > 0 && !error;
    progress.Ended(result, written);
    switch (result.outcome) {
    case RunOutcome::Completed:
        if (result.copyStart90k >= 0 && choice.mode == RangeMode::Between) {
            // A copy cannot start between key frames: where it did start.
            const int64_t ms = (result.copyStart90k + 45) / 90;
            std::fprintf(stderr, "Copied from %02d:%02d:%02d.%03d, the key frame at or before the range's start\n",
                         static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                         static_cast<int>(ms % 1000));
        }
        // What the disc could not give is said, and the file is kept.
        if (!result.reason.empty()) {
            std::fprintf(stderr, "\n%s: %s\n", QCoreApplication::translate("quarn-convert", "警告").toUtf8().constData(),
                         result.reason.c_str());
        }
        std::fprintf(results, "%s\n", result.path.c_str());
        return kExitOk;
    case RunOutcome::Stopped:
        if (!written) return nothingWritten();
        std::fprintf(results, "%s\n", result.path.c_str());
        return kExitInterrupted;
    case RunOutcome::Failed:
        std::fprintf(stderr, "\n%s\n", MessageFor(result)->text.c_str());
        // Interrupted: the user asked for the stop.
        return stopping ? kExitInterrupted : kExitFailed;
    }
    return kExitFailed;
}

// The titles the options ask for, in order (all: every usable title of at least --min-length
// seconds); empty when they ask for the main movie.
std::vector<int> TitlesAsked(const Options& options, const DvdDisc& disc)
{
    std::vector<int> titles = options.titles;
    if (options.allTitles) {
        const int shortest = options.minLength >= 0 ? options.minLength : 10;
        for (int t = 1; t <= disc.TitleCount(); ++t) {
            const DvdTitleFacts* facts = disc.Title(t);
            if (facts && facts->usable && facts->duration90k >= int64_t{shortest} * 90000) titles.push_back(t);
        }
    }
    if (options.episodes) titles = EpisodeTitles(disc, int64_t{options.minLength >= 0 ? options.minLength : 300} * 90000);
    return titles;
}

int Convert(const Options& options, const std::optional<OutputSettingsRecord>& profile)
{
    DvdDisc disc;
    if (!disc.Open(options.source) || disc.UsableTitleCount() == 0) {
        std::fprintf(stderr, "quarn-convert: %s is not a readable DVD\n", options.source.c_str());
        return kExitUsage;
    }
    std::vector<int> titles = TitlesAsked(options, disc);
    if (options.allTitles && titles.empty()) {
        return Usage("the disc has no title of at least " + std::to_string(options.minLength >= 0 ? options.minLength : 10) +
                     " seconds");
    }
    if (options.episodes && titles.empty()) {
        return Usage("no titles on the disc look like episodes (two or more of similar length, of at least " +
                     std::to_string(options.minLength >= 0 ? options.minLength : 300) + " seconds: see --min-length)");
    }
    for (int title : titles) {
        if (title > disc.TitleCount()) {
            return Usage("the disc has " + std::to_string(disc.TitleCount()) + " title(s), not " + std::to_string(title));
        }
        // One title asked for that cannot be: the options are wrong. One of several: it fails, and
        // the others are converted.
        if (!disc.Title(title)->usable && titles.size() == 1) {
            return Usage("title " + std::to_string(title) +
                         " cannot be read (the disc's title table or the title's cell table is damaged there)");
        }
    }
    MediaLibrary media;
    LogindPowerControl power;
    ConversionSession session(media, power);
    session.onMessage = [](const RunMessage& m) { std::fprintf(stderr, "\n%s: %s\n", m.title.c_str(), m.text.c_str()); };
    if (!session.Open(options.source)) {
        std::fprintf(stderr, "quarn-convert: %s is not a readable DVD\n", options.source.c_str());
        return kExitUsage;
    }
    CDvdMpcCore& core = *session.Core();
    if (options.deinterlace >= 0) core.SetDeinterlace(options.deinterlace);
    if (titles.empty()) {
        int title = FindMainMovie(session, disc.UsableTitleCount());
        if (title == 0) title = disc.LongestUsableTitle();
        // Said even when quiet: a script learns what the rule chose.
        std::fprintf(stderr, "Main movie: title %d\n", title);
        titles.push_back(title);
    } else {
        core.Play();
        session.WaitFor([&] { return core.Status().domain != 0; }, 10000);
    }
    if (titles.size() == 1) return ConvertTitle(session, disc, options, profile, titles.front());

    // Several titles, one file each, the disc opened once: a title that fails leaves the others
    // to go on; an interrupt keeps the current file and ends the run.
    std::vector<int> written, failed;
    bool stopped = false;
    for (size_t i = 0; i < titles.size() && !stopped; ++i) {
        if (interrupted) {
            stopped = true;
            break;
        }
        if (options.progressJson) {
            const QJsonObject line{{"state", "title"}, {"title", titles[i]}, {"index", static_cast<int>(i + 1)},
                                   {"of", static_cast<int>(titles.size())}};
            std::fprintf(stderr, "%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
        } else {
            std::fprintf(stderr, "Title %d (%zu of %zu)\n", titles[i], i + 1, titles.size());
        }
        if (!disc.Title(titles[i])->usable) {
            std::fprintf(stderr, "quarn-convert: title %d cannot be read (the disc's title table or the title's cell "
                                 "table is damaged there)\n", titles[i]);
            failed.push_back(titles[i]);
            continue;
        }
        const int exit = ConvertTitle(session, disc, options, profile, titles[i]);
        if (exit == kExitOk) written.push_back(titles[i]);
        else if (exit == kExitInterrupted) stopped = true;
        else failed.push_back(titles[i]);
    }
    auto list = [](const std::vector<int>& numbers) {
        std::string text;
        for (int n : numbers) text += (text.empty() ? "" : ", ") + std::to_string(n);
        return text.empty() ? std::string("none") : text;
    };
    if (options.progressJson) {
        QJsonArray writtenJson, failedJson;
        for (int t : written) writtenJson.append(t);
        for (int t : failed) failedJson.append(t);
        const QJsonObject line{{"state", stopped ? "stopped" : "finished"}, {"written", writtenJson}, {"failed", failedJson}};
        std::fprintf(stderr, "%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    } else {
        std::fprintf(stderr, "Titles written: %s; failed: %s%s\n", list(written).c_str(), list(failed).c_str(),
                     stopped ? "; stopped by the user" : "");
    }
    if (stopped) return kExitInterrupted;
    return failed.empty() ? kExitOk : kExitFailed;
}

std::string NoProfilesProblem()
{
    return "the profile data (" + profileFolder + "/Data.xml and Data2.xml) is missing or cannot be read";
}

// Each edition's profiles: key, and name in the terminal's language.
int ListProfiles()
{
    bool any = false;
    for (int edition = 0; edition < kEditionCount && !any; ++edition) any = !ProfileEntries(edition).empty();
    if (!any) return Usage("no profiles: " + NoProfilesProblem());
    for (int edition = 0; edition < kEditionCount; ++edition) {
        std::fprintf(results, "%d %s\n", edition, std::string(kEditionRows[static_cast<size_t>(edition)].edition).c_str());
        for (const ProfileEntry& profile : ProfileEntries(edition)) {
            std::fprintf(results, "  %-18s %s\n", profile.key.c_str(), ProfileText(profile.name).toUtf8().constData());
        }
    }
    return kExitOk;
}

// The profile's name as the files give it, when given is its English name or the program's own
// wording of it; given otherwise (a name as the files give it, or a key).
std::string ProfileNamed(int edition, const std::string& given)
{
    for (const ProfileEntry& profile : ProfileEntries(edition)) {
        const std::string own = ProfileOwnText(profile.name);
        if (own == given || EnglishText("ProfileData", own.c_str()).toStdString() == given) return profile.name;
    }
    return given;
}

}  // namespace

// The program's version (the one the window's About box and the update check show), its
// edition, and the libraries it runs on.
int PrintVersion(int edition)
{
    const EditionRow& row = kEditionRows[static_cast<size_t>(edition)];
    std::fprintf(results, "quarn-convert %s\n", versionText.c_str());
    std::fprintf(results, "edition %d %s (%s)\n", edition, std::string(row.edition).c_str(), std::string(row.productName).c_str());
    const unsigned codec = avcodec_version();
    const unsigned format = avformat_version();
    std::fprintf(results, "FFmpeg %s (libavcodec %u.%u.%u, libavformat %u.%u.%u)\n", av_version_info(), codec >> 16,
                 codec >> 8 & 0xFF, codec & 0xFF, format >> 16, format >> 8 & 0xFF, format & 0xFF);
    std::fprintf(results, "libdvdnav %s, libdvdread %d.%d.%d\n", dvdnav_version(), DVDREAD_VERSION_MAJOR,
                 DVDREAD_VERSION_MINOR, DVDREAD_VERSION_MICRO);
    return kExitOk;
}

int main(int argc, char** argv)
{
    // From the first moment: an interrupt during the opening must not be lost. A hang-up or a
    // quit ends the run as an interrupt does (a playable file, exit 130); a reader of standard
    // error that goes away (a pipe into head) must not kill the run with the file unfinished.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(number, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    KeepStandardOutputForResults();
    std::string problem;
    const Options options = ParseConverterOptions(std::vector<std::string>(argv + 1, argv + argc), problem);
    if (options.help) {
        std::fputs(kConverterUsage, results);
        return kExitOk;
    }
    if (!problem.empty()) return Usage(problem);

    QCoreApplication app(argc, argv);
    InstallTranslation();  // the disc's and the run's messages in the terminal's language
    // FFmpeg's messages (a DVD's jumps leave the decoder damaged pictures to conceal, a line
    // each) join the log, which shows them only when asked to.
    RouteFFmpegLog();
    if (options.verbose) LogVerbose();
    InitAppFolder();
    // The edition's stored settings: what the options leave open (see JobFromOptions).
    editionIndex = options.edition;
    LoadSettings();
    if (options.version) return PrintVersion(options.edition);
    if (options.list) return List(options);

    profileFolder = DataFolder();
    LoadCatalogue();
    if (options.listProfiles) return ListProfiles();
    std::optional<OutputSettingsRecord> profile;
    if (!options.profile.empty()) profile = ProfileSettings(options.edition, ProfileNamed(options.edition, options.profile));
    if (!options.profile.empty() && !profile) {
        const std::vector<ProfileEntry> profiles = ProfileEntries(editionIndex);
        if (profiles.empty()) {
            return Usage("the edition has no profiles: " + NoProfilesProblem());
        }
        std::string names;
        for (const ProfileEntry& profile : profiles) {
            names += "\n  " + profile.key + "  " + ProfileText(profile.name).toStdString();
        }
        return Usage("the edition has no profile \"" + options.profile + "\"; its profiles:" + names);
    }
    // The file's path is the last line of standard output: a folder whose name breaks lines
    // would make it name another file.
    if ((options.output.empty() ? outputFolder : options.output).find_first_of("\n\r") != std::string::npos) {
        return Usage("the output folder's name holds a line break; choose another folder");
    }
    // Settings from profile data (chosen now or stored by the window) that give no playable
    // video are refused: a file of sound alone is no conversion.
    if (const OutputSettingsRecord& chosen = profile ? *profile : OutputSettings; chosen.applied != 0) {
        if (const std::string why = UnusableVideo(chosen); !why.empty()) {
            std::fprintf(stderr,
                         "quarn-convert: the output settings give no playable video (%s): check the profile data in "
                         "%s, or choose a profile in the window's output settings\n",
                         why.c_str(), profileFolder.c_str());
            return kExitUsage;
        }
    }
    return Convert(options, profile);
}
