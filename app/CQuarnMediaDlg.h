#pragma once

// The program's main window: the skinned 612 × 496 window with the DVD's video, the playback
// buttons, the seek and volume bars, the text buttons that open the dialogs, the Start and
// Stop buttons of the conversion, and the status window docked at its right edge. It owns the
// conversion session (the DVD core, the run) and answers its reports.

#include <map>
#include <memory>
#include <string>

#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "app/StatusPresenter.h"
#include "conversion/ISessionView.h"
#include "conversion/MediaLibrary.h"
#include "desktop/LogindPowerControl.h"
#include "desktop/SystemDrives.h"
#include "media/graph/DvdDisc.h"
#include "ui/WindowDrag.h"
#include "update/UpdateCheck.h"

namespace quarn {

class CAlphaCtrl;
class CBitSlider;
class CButtonST;
class CDvdMpcCore;
class CStatusDlg;
class ConversionSession;
class SkStatic;
class VideoAreaInput;

class CQuarnMediaDlg : public QWidget, public ISessionView {
    Q_OBJECT

public:
    // power and drives: the machine's by default; tests pass their own.
    explicit CQuarnMediaDlg(IPowerControl* power = nullptr, IDriveList* drives = nullptr);
    ~CQuarnMediaDlg() override;

    // A command by its number (buttons and menu items).
    // Runs the command of a control or menu number (ControlNumbers.h), when what it needs holds.
    void Command(int number);

    // The commands, one each (the number is the one that was sent).
    void OnOpenCommand(int number);
    void OnOutputCommand(int number);
    void OnOptionsCommand(int number);
    void OnStatusCommand(int number);
    void OnAboutCommand(int number);
    void OnMinimizeCommand(int number);
    void OnCloseCommand(int number);
    void OnStartCommand(int number);
    void OnEndCommand(int number);
    void OnWebPageCommand(int number);
    void OnDvdMenuCommand(int number);
    void OnPlayMenuCommand(int number);
    void OnPlayCommand(int number);
    void OnPauseCommand(int number);
    void OnAudioCommand(int number);
    void OnSubtitlesToggleCommand(int number);
    void OnSubtitleCommand(int number);
    void OnSoundCommand(int number);
    void OnStopCommand(int number);
    void OnNextFrameCommand(int number);
    void OnCoreCommand(int number);
    void OnGoToTitleCommand(int number);
    void OnGoToChapterCommand(int number);
    void OnPlayFromTimeCommand(int number);
    // Opens a DVD (device, folder or image) as Part of the Open command does after its dialogs.
    bool OpenDvdPath(const std::string& path);
    void StartConversion();
    void StopConversion();
    void ToggleStatusView();
    void RefreshOutputGroup();
    // The volume bar's position to the core's volume: (log10(p) − 2) × 5000, within −10000 … 0.
    static int32_t VolumeFor(int position);

    CDvdMpcCore* Core() const;
    ConversionSession& Session() { return *session_; }
    CStatusDlg* StatusView() const { return statusView_; }
    bool StatusViewShown() const { return statusViewShown_; }
    bool Converting() const;
    QMenu& DvdPopup() { return dvdPopup_; }
    // Rebuilds the audio and subtitle submenus from the open DVD's streams.
    void RebuildDvdPopup();
    // The start-up scan (AutoLoad): each drive in turn until one opens.
    void StartUpScan();
    // Looks at the drives (every 2 s): a disc arriving in the last DVD's drive is opened.
    void WatchDrives();

    // ISessionView
    void ShowStartButton(bool start) override;
    void ShowPlayButton(bool play) override;
    void ShowRange(int32_t startSeconds, int32_t endSeconds) override;
    void ShowProgress(int32_t elapsedSeconds, double percent) override;
    int ShowMessage(const std::string& text, const std::string& title, uint32_t type) override;
    bool AskYesNo(const std::string& caption, const std::string& text) override;
    void OpenDvd() override;
    void MainMovieReached(int title) override;
    void MainMovieNotFound() override;
    // The title played because the fast run found no main movie (0: none).
    int FallbackTitle() const { return fallbackTitle_; }
    // The path the Open dialog chose last: its next start, and the drive AutoLoad watches.
    const std::string& LastDvdPath() const { return lastDvdPath_; }
    void SetLastDvdPath(const std::string& path) { lastDvdPath_ = path; }
    // The name the next file would get, for the title last reported.
    QString OutputNamePreview() const;
    void ConversionEnded(const RunResult& result) override;
    void OnTimeChanged() override;
    void OnOperationProhibited() override;
    void OnVideoRightClick() override;
    void OnDomainChanged(uint32_t domain) override;
    void OnTitleChanged(uint32_t title) override;
    void OnChapterStarted(uint32_t chapter) override;
    void OnSubpictureChanged() override;
    void OnAudioChanged() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CButtonST* TextButton(int number, const QString& text, const QRect& place, const char* tip = nullptr);
    CButtonST* ImageButton(int number, int hover, int normal, const QRect& place, const char* tip = nullptr);
    void BuildMenus();
    void ShowPlayMenu();
    void OnOpen();
    void OnOutputSettings();
    void OnClose();
    void OnSeekReleased(int position);
    void OnVolumeReleased(int position);
    void PlaceStatusView();
    void WriteTitleLine();
    bool Guarded() const;
    // The control of a number (its object name).
    QWidget* ControlWidget(int number) const;
    bool Transport() const;
    void Refresh() { OnTimeChanged(); }
    QString StateText() const;

    MediaLibrary media_;
    LogindPowerControl logind_;
    SystemDrives systemDrives_;
    IPowerControl& power_;
    IDriveList& drives_;
    std::unique_ptr<ConversionSession> session_;
    std::unique_ptr<VideoAreaInput> input_;
    UpdateCheck updateCheck_;
    QPixmap background_;
    QWidget* videoHost_;
    CAlphaCtrl* idle_;
    CBitSlider* seek_;
    CBitSlider* volume_;
    SkStatic* timeLabel_;
    SkStatic* totalLabel_;
    CButtonST* sound_;
    CStatusDlg* statusView_ = nullptr;
    StatusPresenter status_;  // words and places what the status window shows
    bool statusViewShown_ = false;
    uint32_t lastDomain_ = 0;
    QMenu dvdPopup_;
    QMenu* audioMenu_ = nullptr;
    QMenu* subtitleMenu_ = nullptr;
    QTimer startUpTimer_;
    QTimer driveWatch_;
    std::map<std::string, int> driveStates_;
    WindowDrag drag_;
    bool closing_ = false;
    qint64 runStartedMs_ = 0;
    DvdDisc disc_;  // the open DVD's titles
    int fallbackTitle_ = 0;
    int previewTitle_ = -1;    // the title the output name preview is for; -1 before one was reported
    std::string lastDvdPath_;  // the Open dialog's last choice
    bool conversionPaused_ = false;  // delivery held by Pause while converting
};

}  // namespace quarn
