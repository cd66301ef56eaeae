#pragma once

// What the status window shows, and on which of its lines: the disc, the title and its streams,
// the output settings and file name, the playing state, and a run's range and progress. The
// main window says what happened; the presenter words it and puts it on its line. Without a
// status window nothing is written.

#include <cstdint>
#include <string>

#include <QCoreApplication>
#include <QString>

namespace quarn {

class CStatusDlg;
struct TrackPlan;

class StatusPresenter {
    Q_DECLARE_TR_FUNCTIONS(StatusPresenter)

public:
    void SetView(CStatusDlg* view) { view_ = view; }

    // A disc opens: nothing of the one before stays on show.
    void ClearDisc();
    void ShowDiscName(const std::string& name);
    void ShowOutput(const std::string& caption, const std::string& video, const std::string& audio,
                    const std::string& folder);
    void ShowOutputName(const QString& name);
    // A run that writes tracks as the disc holds them: how many of each on the output's sound line.
    void ShowKeptTracks(const TrackPlan& tracks);
    void ShowTitle(int title, int titles, int chapter, int chapters);
    // A menu or a stop: no title is the place.
    void ClearTitle();
    void ShowStreams(const QString& video, const QString& audio, const QString& subtitle);
    void ShowAudio(const QString& audio);
    void ShowSubtitle(const QString& subtitle);
    void ShowDomain(const std::string& name);
    // The playing state; while a run goes on, how fast (times real time, above 0) and how long
    // it still takes.
    void ShowState(const QString& state, double speed = 0, int secondsLeft = 0);
    void ShowRange(int32_t startSeconds, int32_t endSeconds);
    void ShowProgress(int32_t elapsedSeconds, double percent);

    // The lines' texts.
    static QString RangeText(int32_t startSeconds, int32_t endSeconds);
    static QString ProgressText(int32_t elapsedSeconds, double percent);
    static QString StateText(const QString& state, double speed, int secondsLeft);

private:
    void Line(int number, const QString& text);

    CStatusDlg* view_ = nullptr;
};

}  // namespace quarn
