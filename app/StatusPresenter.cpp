/*
 * Each Show call turns plain values into finished text and hands it to Line, the one place that
 * reaches the view. No text is kept here, so a view set later does not get what was sent before.
 * The output's sound line has two writers: ShowOutput puts the settings' text there and
 * ShowKeptTracks replaces it, so for a run that keeps tracks ShowKeptTracks must come second.
 */
#include "app/StatusPresenter.h"

#include "conversion/TrackPlan.h"

#include "app/CStatusDlg.h"

namespace quarn {

namespace {

// The status window's lines, by the numbers its layout gives them.
enum StatusLine : int {
    kProgressLine = 1093,
    kRangeLine = 1094,
    kVideoLine = 1102,
    kAudioLine = 1103,
    kSubtitleLine = 1104,
    kOutputVideoLine = 1105,
    kOutputAudioLine = 1106,
    kOutputFolderLine = 1107,
    kOutputNameLine = 1108,
    kOutputCaptionLine = 1111,
    kDomainLine = 1114,
    kTitleLine = 1116,
    kStateLine = 1158,
    kDiscLine = 1159,
};

// Hours are not wrapped into days: 3725 gives 01:02:05 and 90000 gives 25:00:00.
QString Hms(int32_t seconds)
{
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

}  // namespace

void StatusPresenter::Line(int number, const QString& text)
{
    if (view_) view_->SetLine(number, text);
}

void StatusPresenter::ClearDisc()
{
    // Only the lines named here are reset; the disc's name, the output settings and the playing
    // state change through their own Show calls.
    for (int line : {kTitleLine, kVideoLine, kAudioLine, kSubtitleLine, kOutputNameLine, kDomainLine}) Line(line, "-");
    // The last run's lines belong to the disc it read.
    for (int line : {kRangeLine, kProgressLine}) Line(line, "");
}

void StatusPresenter::ShowDiscName(const std::string& name)
{
    Line(kDiscLine, QString("[%1]").arg(QString::fromStdString(name)));
}

void StatusPresenter::ShowOutput(const std::string& caption, const std::string& video, const std::string& audio,
                                 const std::string& folder)
{
    Line(kOutputCaptionLine, QString::fromStdString(caption));
    Line(kOutputVideoLine, QString::fromStdString(video));
    Line(kOutputAudioLine, QString::fromStdString(audio));
    Line(kOutputFolderLine, QString::fromStdString(folder));
}

void StatusPresenter::ShowOutputName(const QString& name)
{
    Line(kOutputNameLine, name);
}

void StatusPresenter::ShowKeptTracks(const TrackPlan& tracks)
{
    if (tracks.tracks.empty()) return;  // the settings' one sound track, as the line says already
    const TrackCounts counts = CountTracks(tracks);
    // Each arg call fills the lowest marker left, so the calls must follow the order of %1 to %3.
    Line(kOutputAudioLine, tr("音轨 %1 条 (原样 %2 条), 字幕 %3 条").arg(counts.sound).arg(counts.asOnDisc).arg(counts.subtitles));
}

void StatusPresenter::ShowTitle(int title, int titles, int chapter, int chapters)
{
    // The translated text is itself the printf format, so a translation must keep four integer
    // conversions in this order: title, titles, chapter, chapters.
    Line(kTitleLine, QString::asprintf(tr("标题: %02d/%02d [章节: %02d/%02d]").toUtf8().constData(), title, titles,
                                       chapter, chapters));
}

void StatusPresenter::ClearTitle()
{
    Line(kTitleLine, "-");
}

void StatusPresenter::ShowStreams(const QString& video, const QString& audio, const QString& subtitle)
{
    Line(kVideoLine, video);
    ShowAudio(audio);
    ShowSubtitle(subtitle);
}

void StatusPresenter::ShowAudio(const QString& audio)
{
    Line(kAudioLine, audio);
}

void StatusPresenter::ShowSubtitle(const QString& subtitle)
{
    Line(kSubtitleLine, subtitle);
}

void StatusPresenter::ShowDomain(const std::string& name)
{
    Line(kDomainLine, QString::fromStdString(name));
}

void StatusPresenter::ShowState(const QString& state, double speed, int secondsLeft)
{
    Line(kStateLine, StateText(state, speed, secondsLeft));
}

void StatusPresenter::ShowRange(int32_t startSeconds, int32_t endSeconds)
{
    Line(kRangeLine, RangeText(startSeconds, endSeconds));
}

void StatusPresenter::ShowProgress(int32_t elapsedSeconds, double percent)
{
    Line(kProgressLine, ProgressText(elapsedSeconds, percent));
}

QString StatusPresenter::RangeText(int32_t startSeconds, int32_t endSeconds)
{
    return Hms(startSeconds) + " -> " + Hms(endSeconds);
}

QString StatusPresenter::ProgressText(int32_t elapsedSeconds, double percent)
{
    // The percentage is printed as given, not scaled: 65 seconds and 42.5 give "00:01:05
    // 42.50%".
    return Hms(elapsedSeconds) + QString::asprintf("   %.2f%%", percent);
}

QString StatusPresenter::StateText(const QString& state, double speed, int secondsLeft)
{
    // With the default speed of 0 the state stands alone and secondsLeft is ignored.
    if (speed <= 0) return state;
    // A translation must keep one floating-point conversion, then three integer ones. Speed 2.5
    // with 3725 seconds left adds 2.5x and 01:02:05.
    return state + QString::asprintf(tr("  %.1fx, 剩余 %02d:%02d:%02d").toUtf8().constData(), speed, secondsLeft / 3600,
                                     secondsLeft % 3600 / 60, secondsLeft % 60);
}

}  // namespace quarn
