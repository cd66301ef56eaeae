// The main window's commands: one table from control numbers to what each does and what it
// needs (an open DVD, the transport free, no conversion), instead of a switch per number.

#include <array>

#include <QDialog>

#include "app/CQuarnMediaDlg.h"
#include "app/dialogs/CSettingDlg.h"
#include "app/ControlNumbers.h"
#include "base/Edition.h"
#include "conversion/ConversionSession.h"
#include "player/CDvdMpcCore.h"
#include "app/dialogs/CNumberListDlg.h"
#include "app/dialogs/CTimeDlg.h"
#include "ui/CAboutDlg.h"
#include "ui/CButtonST.h"
#include "ui/CHyperLink.h"
#include "ui/SkinResources.h"

namespace quarn {

namespace {

// What a command needs before it runs; without it the command does nothing.
enum class Needs {
    Nothing,    // always runs (it looks at the state itself)
    Dvd,        // an open DVD
    Transport,  // an open DVD, no conversion, no fast run to the main movie
    Guarded,    // an open DVD and no conversion
};

// One rule of the table: a closed range of numbers, the state they need and the method they reach.
// A single command has first equal to last.
struct CommandRow {
    int first, last;  // the numbers it answers
    Needs needs;
    // The number is handed on, so that one method can serve a whole range or several commands and
    // tell them apart itself.
    void (CQuarnMediaDlg::*action)(int number);
};

// Searched from the top, and the first row that holds the number wins, so ranges must not overlap.
// A button and the menu entry of the same verb have separate rows with the same need and action;
// change both together. Rows marked Dvd, Transport or Guarded let their methods use Core() without
// a test of their own, so weakening a need means adding that test to the method.
constexpr std::array kCommands = {
    CommandRow{kOpenButton, kOpenButton, Needs::Nothing, &CQuarnMediaDlg::OnOpenCommand},
    CommandRow{kOpenLink, kOpenLink, Needs::Nothing, &CQuarnMediaDlg::OnOpenCommand},
    CommandRow{kOutputButton, kOutputButton, Needs::Nothing, &CQuarnMediaDlg::OnOutputCommand},
    CommandRow{kOptionsButton, kOptionsButton, Needs::Nothing, &CQuarnMediaDlg::OnOptionsCommand},
    CommandRow{kStatusButton, kStatusButton, Needs::Nothing, &CQuarnMediaDlg::OnStatusCommand},
    CommandRow{kAboutButton, kAboutButton, Needs::Nothing, &CQuarnMediaDlg::OnAboutCommand},
    CommandRow{kMinimizeButton, kMinimizeButton, Needs::Nothing, &CQuarnMediaDlg::OnMinimizeCommand},
    CommandRow{kCloseButton, kCloseButton, Needs::Nothing, &CQuarnMediaDlg::OnCloseCommand},
    CommandRow{kStartButton, kStartButton, Needs::Nothing, &CQuarnMediaDlg::OnStartCommand},
    CommandRow{kEndButton, kEndButton, Needs::Nothing, &CQuarnMediaDlg::OnEndCommand},
    CommandRow{kWebPageLink, kWebPageLink, Needs::Nothing, &CQuarnMediaDlg::OnWebPageCommand},
    CommandRow{kDvdMenuButton, kDvdMenuButton, Needs::Nothing, &CQuarnMediaDlg::OnDvdMenuCommand},
    CommandRow{kPlayMenuButton, kPlayMenuButton, Needs::Nothing, &CQuarnMediaDlg::OnPlayMenuCommand},
    CommandRow{kPlayButton, kPlayButton, Needs::Nothing, &CQuarnMediaDlg::OnPlayCommand},
    CommandRow{kPlay, kPlay, Needs::Nothing, &CQuarnMediaDlg::OnPlayCommand},
    CommandRow{kPauseButton, kPauseButton, Needs::Nothing, &CQuarnMediaDlg::OnPauseCommand},
    CommandRow{kPause, kPause, Needs::Nothing, &CQuarnMediaDlg::OnPauseCommand},
    CommandRow{kAudioFirst, kAudioLast, Needs::Dvd, &CQuarnMediaDlg::OnAudioCommand},
    CommandRow{kSubtitlesToggle, kSubtitlesToggle, Needs::Dvd, &CQuarnMediaDlg::OnSubtitlesToggleCommand},
    CommandRow{kSubtitleFirst, kSubtitleLast, Needs::Dvd, &CQuarnMediaDlg::OnSubtitleCommand},
    CommandRow{kSoundBox, kSoundBox, Needs::Guarded, &CQuarnMediaDlg::OnSoundCommand},
    CommandRow{kStopButton, kStopButton, Needs::Transport, &CQuarnMediaDlg::OnStopCommand},
    CommandRow{kStop, kStop, Needs::Transport, &CQuarnMediaDlg::OnStopCommand},
    CommandRow{kNextFrameButton, kNextFrameButton, Needs::Transport, &CQuarnMediaDlg::OnNextFrameCommand},
    CommandRow{kNextFrame, kNextFrame, Needs::Transport, &CQuarnMediaDlg::OnNextFrameCommand},
    CommandRow{kPreviousChapterButton, kPreviousChapterButton, Needs::Transport, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kPreviousChapter, kPreviousChapter, Needs::Transport, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kNextChapterButton, kNextChapterButton, Needs::Transport, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kNextChapter, kNextChapter, Needs::Transport, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kBackwardButton, kBackwardButton, Needs::Transport, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kFastBackward, kFastBackward, Needs::Transport, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kForwardButton, kForwardButton, Needs::Transport, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kFastForward, kFastForward, Needs::Transport, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kTitleMenuButton, kTitleMenuButton, Needs::Guarded, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kTitleMenu, kTitleMenu, Needs::Guarded, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kRootMenuButton, kRootMenuButton, Needs::Guarded, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kRootMenu, kRootMenu, Needs::Guarded, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kSubpictureMenu, kSubpictureMenu, Needs::Guarded, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kAudioMenu, kAudioMenu, Needs::Guarded, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kAngleMenu, kAngleMenu, Needs::Guarded, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kChapterMenu, kChapterMenu, Needs::Guarded, &CQuarnMediaDlg::OnCoreCommand},
    CommandRow{kGoToTitle, kGoToTitle, Needs::Guarded, &CQuarnMediaDlg::OnGoToTitleCommand},
    CommandRow{kGoToChapter, kGoToChapter, Needs::Guarded, &CQuarnMediaDlg::OnGoToChapterCommand},
    CommandRow{kPlayFromTime, kPlayFromTime, Needs::Guarded, &CQuarnMediaDlg::OnPlayFromTimeCommand},
};

}  // namespace

// Finds the row for the number and runs its action if the need is met. 32803, for example, lies
// within 32801 to 32808, needs an open DVD, and reaches OnAudioCommand unchanged. A number no row
// holds falls out of the loop without effect.
void CQuarnMediaDlg::Command(int number)
{
    for (const CommandRow& row : kCommands) {
        if (number < row.first || number > row.last) continue;
        // The need is looked up at each command rather than remembered, so a command that arrives
        // after the state has changed is judged by the new state.
        const bool met = row.needs == Needs::Nothing || (row.needs == Needs::Dvd && Core()) ||
                         (row.needs == Needs::Transport && Transport()) || (row.needs == Needs::Guarded && Guarded());
        if (met) (this->*row.action)(number);
        // Ends the search even when the need was not met: a later row is no fallback.
        return;
    }
}

// Searches the children at any depth by object name. The result is null when no widget carries the
// number, so callers test it.
QWidget* CQuarnMediaDlg::ControlWidget(int number) const
{
    return findChild<QWidget*>(QString::number(number));
}

void CQuarnMediaDlg::OnOpenCommand(int)
{
    OnOpen();
}

void CQuarnMediaDlg::OnOutputCommand(int)
{
    OnOutputSettings();
}

void CQuarnMediaDlg::OnOptionsCommand(int)
{
    // Modal: exec() returns when the dialog closes, so the object can live on the stack. Its
    // result is not used here.
    CSettingDlg dialog(this);
    dialog.exec();
}

void CQuarnMediaDlg::OnStatusCommand(int)
{
    ToggleStatusView();
}

void CQuarnMediaDlg::OnAboutCommand(int)
{
    CAboutDlg about(this);
    about.exec();
}

void CQuarnMediaDlg::OnMinimizeCommand(int)
{
    showMinimized();
}

void CQuarnMediaDlg::OnCloseCommand(int)
{
    OnClose();
}

void CQuarnMediaDlg::OnStartCommand(int)
{
    StartConversion();
}

void CQuarnMediaDlg::OnEndCommand(int)
{
    StopConversion();
}

void CQuarnMediaDlg::OnWebPageCommand(int)
{
    OpenLink(Utf8(CurrentEdition().webPage));
}

void CQuarnMediaDlg::OnDvdMenuCommand(int)
{
    // Rebuilt on each press before it is shown, so the entries are made from the state of that
    // moment.
    RebuildDvdPopup();
    // Opens at the button's lower edge, 10 pixels in from its left side, in screen coordinates.
    if (QWidget* button = ControlWidget(kDvdMenuButton)) dvdPopup_.popup(button->mapToGlobal(QPoint(10, button->height())));
}

void CQuarnMediaDlg::OnPlayMenuCommand(int)
{
    ShowPlayMenu();
}

// A conversion's pause holds the delivery; otherwise the DVD plays.
void CQuarnMediaDlg::OnPlayCommand(int)
{
    // The conversion is tested first, since Transport() does not hold during one. With neither a
    // conversion nor a free transport the command does nothing, which is why its row can need
    // Nothing.
    if (Converting()) {
        // Resuming a conversion releases the delivery and leaves the core's own Play alone. The
        // flag changes before Refresh(), so the refresh works on the new state.
        session_->HoldDelivery(false);
        conversionPaused_ = false;
        Refresh();
        ShowPlayButton(false);
    } else if (Transport()) {
        Core()->Play();
        // Playing also puts the session's clock into its normal mode; the conversion branch leaves
        // the clock mode as it is.
        session_->SetClockMode(kClockNormal);
        ShowPlayButton(false);
    }
}

void CQuarnMediaDlg::OnPauseCommand(int)
{
    // The mirror of OnPlayCommand: a conversion is paused by holding its delivery, plain playback
    // by the core. Both must set the same flag and button that OnPlayCommand resets, or the two
    // get out of step.
    if (Converting()) {
        session_->HoldDelivery(true);
        conversionPaused_ = true;
        Refresh();
        ShowPlayButton(true);
    } else if (Transport()) {
        Core()->Pause();
        Refresh();
        ShowPlayButton(true);
    }
}

// A stream chosen here shows in the status window at once.
void CQuarnMediaDlg::OnAudioCommand(int number)
{
    // The command's offset in its range is the stream number from 0: 32801 selects stream 0, 32808
    // stream 7. The row needs just an open DVD, so this can also run during a conversion.
    Core()->SelectAudioStream(static_cast<uint32_t>(number - kAudioFirst));
    OnAudioChanged();
}

void CQuarnMediaDlg::OnSubtitlesToggleCommand(int)
{
    // The argument is the wanted state, and the status tells the opposite: disabled equal to 1
    // passes true and turns subtitles on, any other value passes false and turns them off.
    Core()->SetSubpictureState(Core()->Status().subpictureDisabled == 1);
    OnSubpictureChanged();
}

void CQuarnMediaDlg::OnSubtitleCommand(int number)
{
    // Switched on before the choice, so that picking a stream while subtitles are off also makes
    // them show. The stream counts from 0: 33001 gives 0, 33032 gives 31.
    Core()->SetSubpictureState(true);
    Core()->SelectSubpictureStream(static_cast<uint32_t>(number - kSubtitleFirst));
    OnSubpictureChanged();
}

void CQuarnMediaDlg::OnSoundCommand(int)
{
    // The box means sound on and the core wants mute, hence the inversion: checked gives 0,
    // unchecked gives 1.
    Core()->SetMute(sound_->IsChecked() ? 0 : 1);
}

void CQuarnMediaDlg::OnStopCommand(int)
{
    Core()->Stop();
    Refresh();
    ShowPlayButton(true);
}

void CQuarnMediaDlg::OnNextFrameCommand(int)
{
    Core()->StepFrame();
    Refresh();
    // After a single step the picture stands still, so the button offers play, as it does after a
    // pause or a stop.
    ShowPlayButton(true);
}

// The core's verbs that need nothing more than the guard of their row.
void CQuarnMediaDlg::OnCoreCommand(int number)
{
    // Not tested for null: each row that leads here needs Transport or Guarded, and both imply an
    // open DVD.
    CDvdMpcCore* core = Core();
    switch (number) {
    case kPreviousChapterButton:
    case kPreviousChapter: core->PreviousChapter(); break;
    case kNextChapterButton:
    case kNextChapter: core->NextChapter(); break;
    case kBackwardButton:
    case kFastBackward: core->FastBackward(); break;
    case kForwardButton:
    case kFastForward: core->FastForward(); break;
    case kTitleMenuButton:
    case kTitleMenu: core->ShowTitleMenu(); break;
    case kRootMenuButton:
    case kRootMenu: core->ShowRootMenu(); break;
    case kSubpictureMenu: core->ShowSubpictureMenu(); break;
    case kAudioMenu: core->ShowAudioMenu(); break;
    case kAngleMenu: core->ShowAngleMenu(); break;
    case kChapterMenu: core->ShowChapterMenu(); break;
    // A number without a case leaves before Refresh(). A new table row that points to this method
    // therefore needs a case here as well, or its command does nothing.
    default: return;
    }
    Refresh();
}

void CQuarnMediaDlg::OnGoToTitleCommand(int)
{
    CTitleDlg dialog(Core()->Status(), this);
    // Core() is asked again after exec(): the dialog runs its own event loop, and the DVD may be
    // gone by the time it returns. The chosen title starts at its chapter 1.
    if (dialog.exec() == QDialog::Accepted && Core()) Core()->PlayChapterInTitle(static_cast<uint32_t>(dialog.chosenNumber), 1);
}

void CQuarnMediaDlg::OnGoToChapterCommand(int)
{
    // With one chapter or none there is nothing to choose, so no dialog opens.
    if (Core()->Status().chapterCount <= 1) return;
    CChapterDlg dialog(Core()->Status(), this);
    if (dialog.exec() == QDialog::Accepted && Core()) Core()->PlayChapter(static_cast<uint32_t>(dialog.chosenNumber));
}

void CQuarnMediaDlg::OnPlayFromTimeCommand(int)
{
    // A local copy, because the dialog takes a pointer. Declared before the dialog, it is
    // destroyed after it, so the pointer holds for the dialog's whole life.
    const DvdStatus status = Core()->Status();
    CTimeDlg dialog(&status, this);
    if (dialog.exec() == QDialog::Accepted && Core()) Core()->PlayAtTime(dialog.chosenTime);
}

}  // namespace quarn
