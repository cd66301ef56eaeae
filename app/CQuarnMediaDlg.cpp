/*
 * Turns clicks, keys and timer ticks into calls on one conversion session, and turns the session's
 * reports back into labels, bars and status text. Buttons and menu items send a number to Command,
 * while the two bars go straight to the core on release. OpenDvdPath is the common way in for the
 * Open dialog, the start-up scan and the drive watch; it either plays the disc or searches for its
 * main movie. State is shared through the session's core, which is null until a disc opens, and
 * through fields such as previewTitle_, fallbackTitle_ and conversionPaused_, so most methods
 * begin by checking for a core or a running conversion.
 */
#include "app/CQuarnMediaDlg.h"

#include <cmath>
#include <filesystem>

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/ControlNumbers.h"
#include "app/CStatusDlg.h"
#include "app/VideoAreaInput.h"
#include "base/Edition.h"
#include "base/Settings.h"
#include "app/dialogs/CRecordDlg.h"
#include "conversion/OutputPlan.h"
#include "conversion/ConversionSession.h"
#include "conversion/OutputNaming.h"
#include "player/CDvdMpcCore.h"
#include "app/dialogs/CNumberListDlg.h"
#include "app/dialogs/COpenDlg.h"
#include "app/dialogs/CTimeDlg.h"
#include "media/graph/DvdDisc.h"
#include "app/dialogs/COutputDlg.h"
#include "media/output/QtMediaOutputs.h"
#include "profiles/OutputSettings.h"
#include "ui/CAboutDlg.h"
#include "ui/CAlphaCtrl.h"
#include "ui/CBitSlider.h"
#include "ui/CButtonST.h"
#include "ui/CHyperLink.h"
#include "ui/CRangeSlider.h"
#include "ui/DialogParts.h"
#include "ui/MessageBoxDlg.h"
#include "ui/SkStatic.h"
#include "ui/SkinResources.h"
#include "app/dialogs/CUpdateInfoDlg.h"

namespace quarn {

namespace {

// Unpacks the packed hour, minute and second fields and pads each to two digits, so 1 h 2 min 5 s
// reads 01:02:05. The frame field is dropped.
QString Hms(uint32_t timecode)
{
    const DVD_HMSF_TIMECODE t = UnpackHmsf(timecode);
    return QString::asprintf("%02d:%02d:%02d", t.bHours, t.bMinutes, t.bSeconds);
}


// The one given, else the program's own.
template <typename Interface, typename Own>
Interface& Either(Interface* given, Own& own)
{
    // Returns a reference, not a copy, so an object passed in by the caller must outlive the
    // window.
    if (given) return *given;
    return own;
}

}  // namespace

// Builds the controls by hand at fixed pixel places, then the menus, then the session, then the
// timers. An edition's pictures are found by adding editionIndex to a base number: index 2 takes
// 312 as the background and 303 as the icon.
CQuarnMediaDlg::CQuarnMediaDlg(IPowerControl* power, IDriveList* drives)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), power_(Either(power, logind_)),
      drives_(Either(drives, systemDrives_)), background_(SkinPixmap(310 + editionIndex))
{
    setObjectName("102");
    setWindowTitle(Utf8(CurrentEdition().productName));
    // The discs this window opens show their pictures in its video area and play their sound.
    UseQtMediaOutputs();
    setWindowIcon(QIcon(SkinPixmap(301 + editionIndex)));
    setGeometry(0, 0, 612, 496);
    setFixedSize(612, 496);
    // The window must be able to take focus itself, or keyPressEvent would get no keys.
    setFocusPolicy(Qt::StrongFocus);
    // The shape: every pixel of the skin that is not pure green.
    if (!background_.isNull()) {
        // The scaling uses Qt's default fast transformation, which picks existing pixels and
        // blends none. Smooth scaling would mix the green with its neighbours, and the exact
        // colour match on the next line would miss those edges.
        const QImage shape = background_.toImage().scaled(612, 496);
        setMask(QBitmap::fromImage(shape.createMaskFromColor(qRgb(0, 255, 0), Qt::MaskInColor)));
    }

    // The number given to each button is both its object name, by which ControlWidget finds it,
    // and the command it sends. Changing one here changes both.
    TextButton(1003, tr("打开"), QRect(25, 62, 70, 16), "Open dvd movie");
    TextButton(1005, tr("导航"), QRect(90, 62, 70, 16));
    TextButton(1018, tr("播放"), QRect(155, 62, 70, 16));
    TextButton(1004, tr("输出"), QRect(220, 62, 70, 16));
    TextButton(1017, tr("选项"), QRect(285, 62, 70, 16));
    TextButton(1016, tr("状态"), QRect(350, 62, 70, 16));
    ImageButton(1013, 260, 261, QRect(530, 11, 20, 20), "About ...");
    ImageButton(1011, 151, 152, QRect(552, 11, 20, 20), "Minimize");
    ImageButton(1012, 149, 150, QRect(574, 11, 20, 20), "Close");
    auto* version = MakeLabel(this, 1057, tr("版本 %1").arg(QString::fromStdString(versionText)),
                              QRect(415, 26, 150, 18));
    version->show();
    videoHost_ = new QWidget(this);
    videoHost_->setObjectName("1000");
    videoHost_->setGeometry(16, 96, 580, 275);
    videoHost_->setAutoFillBackground(true);
    QPalette black;
    black.setColor(QPalette::Window, Qt::black);
    videoHost_->setPalette(black);
    // Hidden until a disc opens: the idle picture covers nearly the same area, and OpenDvdPath
    // swaps the two.
    videoHost_->hide();
    idle_ = new CAlphaCtrl(this);
    idle_->setObjectName("1056");
    idle_->setGeometry(15, 95, 581, 276);
    idle_->SetBitmap(319 + editionIndex, 50);
    seek_ = new CBitSlider(this);
    seek_->setObjectName("1046");
    seek_->setGeometry(22, 380, 470, 25);
    seek_->CreateThumb(137, 15, 9);
    seek_->SetTrackBitmaps(138, 139);
    seek_->thumbOffset = 8;
    // A placeholder range. OpenDvdPath sets it to 0 and OnTitleChanged then sets it to the title's
    // length in seconds.
    seek_->SetRange(0, 100);
    seek_->setCursor(Qt::PointingHandCursor);
    seek_->setAccessibleName("Seek");
    connect(seek_, &CBitSlider::released, this, &CQuarnMediaDlg::OnSeekReleased);
    auto* unused = new CRangeSlider(this);
    unused->setObjectName("1001");
    unused->setGeometry(80, 385, 560, 11);
    unused->hide();
    timeLabel_ = MakeLabel(this, 1080, "00:00:00", QRect(500, 386, 120, 13));
    QFont digits = timeLabel_->font();
    digits.setPixelSize(11);  // the two times fit the seek tray
    timeLabel_->setFont(digits);
    totalLabel_ = MakeLabel(this, 1081, "", QRect(548, 386, 60, 13));
    totalLabel_->hide();
    ImageButton(1019, 341, 340, QRect(35, 413, 32, 32), "Open dvd movie");
    ImageButton(1083, 249, 248, QRect(70, 413, 32, 32), "previous chapter");
    ImageButton(1014, 241, 240, QRect(105, 409, 40, 40), "play");
    // Play and Pause lie on the same rectangle, so exactly one may be visible; ShowPlayButton
    // swaps them. Start and Stop Converting share a place in the same way, through
    // ShowStartButton.
    ImageButton(1015, 243, 242, QRect(105, 409, 40, 40), "pause")->hide();
    ImageButton(16, 245, 244, QRect(148, 409, 40, 40), "stop");
    ImageButton(1084, 247, 246, QRect(191, 413, 32, 32), "next chapter");
    ImageButton(1085, 255, 254, QRect(226, 413, 32, 32), "frame step");
    // This button and the three after it lie on the frame step button's rectangle, so they begin
    // hidden.
    ImageButton(1086, 251, 250, QRect(226, 413, 32, 32), "fast forward")->hide();
    ImageButton(1082, 253, 252, QRect(226, 413, 32, 32), "back forward")->hide();
    ImageButton(1087, 259, 258, QRect(226, 413, 32, 32), "go to root menu")->hide();
    ImageButton(1088, 257, 256, QRect(226, 413, 32, 32), "go to title menu")->hide();
    sound_ = new CButtonST(this, true);
    sound_->setObjectName("1089");
    sound_->SetIconPair(342, 343);
    sound_->UseParentBackground();
    sound_->SetHoverFrame(false);
    sound_->setGeometry(270, 422, 19, 19);
    sound_->SetTipText("Sound");
    sound_->SetChecked(true);
    connect(sound_, &QAbstractButton::clicked, this, [this] { Command(kSoundBox); });
    volume_ = new CBitSlider(this);
    volume_->setObjectName("1047");
    volume_->setGeometry(290, 416, 100, 25);
    volume_->CreateThumb(346, 15, 9);
    volume_->SetTrackBitmaps(344, 345);
    volume_->thumbOffset = 10;
    volume_->SetRange(0, 100);
    // Only the look before a disc is open; OpenDvdPath moves the bar to 100 together with the
    // core's volume.
    volume_->SetPosition(50);
    volume_->SetTipMode(CBitSlider::PercentTip);
    volume_->setCursor(Qt::PointingHandCursor);
    volume_->setAccessibleName("Volume");
    connect(volume_, &CBitSlider::released, this, &CQuarnMediaDlg::OnVolumeReleased);
    ImageButton(1006, 147, 148, QRect(434, 417, 63, 63), "Start Converting");
    ImageButton(1007, 146, 145, QRect(434, 417, 63, 63), "Stop Converting")->hide();
    ImageButton(1010, 141, 142, QRect(424, 425, 36, 36), "Get local help")->hide();
    BuildMenus();

    // Made after the controls and menus because it gets this window as its view, and its reports
    // write to those controls. Until this line Core() returns null and Converting() false.
    session_ = std::make_unique<ConversionSession>(media_, power_, this);
    // Discs coming and going: the drives' status every 2 seconds (no busy loop).
    connect(&driveWatch_, &QTimer::timeout, this, &CQuarnMediaDlg::WatchDrives);
    // The first look only records each drive's state. A disc already in a drive at start-up
    // therefore does not count as one that has just arrived.
    WatchDrives();
    driveWatch_.start(2000);
    if (autoLoad == 1) {
        startUpTimer_.setSingleShot(true);
        connect(&startUpTimer_, &QTimer::timeout, this, &CQuarnMediaDlg::StartUpScan);
        // Runs from the event loop, once the constructor has returned, so opening a disc does not
        // hold up the building of the window.
        startUpTimer_.start(300);
    }
}

CQuarnMediaDlg::~CQuarnMediaDlg()
{
    // The input object works on the core that the session owns, so it has to go first. Both go
    // here, while the controls they may still touch exist: Qt deletes the child widgets later, in
    // the base destructor.
    input_.reset();
    session_.reset();
    updateCheck_.Wait();
}

// A null tip leaves the button without a tooltip. The lambda keeps its own copy of the number, so
// each button sends the one it was made with.
CButtonST* CQuarnMediaDlg::TextButton(int number, const QString& text, const QRect& place, const char* tip)
{
    auto* button = new CButtonST(this);
    button->setObjectName(QString::number(number));
    button->setText(text);
    button->UseParentBackground();
    button->SetHoverFrame(false);
    button->SetStateColor(CButtonST::TextNormal, Qt::black);
    button->SetStateColor(CButtonST::TextFocus, Qt::black);
    button->SetStateColor(CButtonST::TextHover, QColor(175, 5, 5));
    button->SetStateColor(CButtonST::BackHover, QColor(175, 5, 5));
    button->setGeometry(place);
    if (tip) button->SetTipText(tip);
    connect(button, &QAbstractButton::clicked, this, [this, number] { Command(number); });
    return button;
}

// The hover picture comes before the normal one in the arguments; swapping them still compiles and
// shows the wrong picture at rest.
CButtonST* CQuarnMediaDlg::ImageButton(int number, int hover, int normal, const QRect& place, const char* tip)
{
    auto* button = MakeImageButton(this, number, hover, normal, place, tip ? QString(tip) : QString());
    button->SetHandCursor(true);
    connect(button, &QAbstractButton::clicked, this, [this, number] { Command(number); });
    return button;
}

void CQuarnMediaDlg::BuildMenus()
{
    const QString style =
        "QMenu { background: #f7f9fc; border: 1px solid #8a92a0; padding: 3px; }"
        "QMenu::item { padding: 4px 22px 4px 22px; color: #282828; }"
        "QMenu::item:selected { background: #314261; color: white; }"
        "QMenu::item:disabled { color: #9aa0aa; }"
        "QMenu::separator { height: 1px; background: #c8cdd5; margin: 3px 6px; }";
    dvdPopup_.setStyleSheet(style);
    dvdPopup_.setFont(SkinFont());
    audioMenu_ = dvdPopup_.addMenu(tr("音轨"));
    subtitleMenu_ = dvdPopup_.addMenu(tr("字幕"));
    dvdPopup_.addSeparator();
    struct Item {
        const char* text;
        int command;
    };
    // QT_TR_NOOP only marks the text for the translation tools; the lookup is the tr() call in the
    // loop. The command is copied into the lambda because the list is gone when the loop ends.
    for (const Item& item : {Item{QT_TR_NOOP("标题菜单"), kTitleMenu}, Item{QT_TR_NOOP("根菜单"), kRootMenu}, Item{QT_TR_NOOP("字幕菜单"), kSubpictureMenu},
                             Item{QT_TR_NOOP("音频菜单"), kAudioMenu}, Item{QT_TR_NOOP("视角菜单"), kAngleMenu}, Item{QT_TR_NOOP("章节菜单"), kChapterMenu}}) {
        dvdPopup_.addAction(tr(item.text), this, [this, c = item.command] { Command(c); });
    }
    dvdPopup_.addSeparator();
    dvdPopup_.addAction(tr("下一个章节"), this, [this] { Command(kNextChapter); });
    dvdPopup_.addAction(tr("上一个章节"), this, [this] { Command(kPreviousChapter); });
    QMenu* goTo = dvdPopup_.addMenu(tr("转到"));
    goTo->addAction(tr("标题..."), this, [this] { Command(kGoToTitle); });
    goTo->addAction(tr("章节..."), this, [this] { Command(kGoToChapter); });
    // Placeholders until the first right click on the video, when RebuildDvdPopup clears both
    // submenus and fills them again.
    audioMenu_->addAction(tr("没有音频"));
    subtitleMenu_->addAction(tr("显示字幕"));
    subtitleMenu_->addSeparator();
    subtitleMenu_->addAction(tr("没有字幕"));
}

// Runs just before the popup opens, so languages and check marks match the disc at that moment.
// Without a core an empty status is used and both submenus get their "none" entry.
void CQuarnMediaDlg::RebuildDvdPopup()
{
    CDvdMpcCore* core = Core();
    audioMenu_->clear();
    subtitleMenu_->clear();
    const DvdStatus status = core ? core->Status() : DvdStatus{};
    if (core && status.audioStreamCount > 0) {
        // A DVD title has at most 8 audio streams, and at most 32 subtitle streams in the loop
        // further down. The stream index is added to the first command number, so stream 2 sends
        // kAudioFirst + 2.
        for (int i = 0; i < status.audioStreamCount && i < 8; ++i) {
            std::string name;
            core->GetAudioLanguageName(static_cast<uint32_t>(i), name);
            QAction* action = audioMenu_->addAction(QString::fromStdString(name), this, [this, i] { Command(kAudioFirst + i); });
            action->setCheckable(true);
            action->setChecked(i == status.audioStream);
            // Declared, but the disc holds none of its sound.
            action->setEnabled(core->AudioPresent(static_cast<uint32_t>(i)));
        }
    } else {
        audioMenu_->addAction(tr("没有音频"));
    }
    QAction* hide = subtitleMenu_->addAction(tr("隐藏字幕"), this, [this] { Command(kSubtitlesToggle); });
    hide->setCheckable(true);
    hide->setChecked(status.subpictureDisabled == 1);
    subtitleMenu_->addSeparator();
    if (core && status.subpictureStreamCount > 0) {
        for (int i = 0; i < status.subpictureStreamCount && i < 32; ++i) {
            std::string name;
            core->GetSubpictureLanguageName(static_cast<uint32_t>(i), name);
            QAction* action =
                subtitleMenu_->addAction(QString::fromStdString(name), this, [this, i] { Command(kSubtitleFirst + i); });
            action->setCheckable(true);
            // While subtitles are hidden no stream is marked, even though the core still has a
            // current one; only the hide entry carries the check.
            action->setChecked(status.subpictureDisabled != 1 && i == status.subpictureStream);
        }
    } else {
        subtitleMenu_->addAction(tr("没有字幕"));
    }
}

// The menu is a local object. That works because exec() returns only after the menu has closed, so
// the actions live as long as they can be chosen.
void CQuarnMediaDlg::ShowPlayMenu()
{
    QMenu menu;
    menu.setStyleSheet(dvdPopup_.styleSheet());
    menu.setFont(SkinFont());
    struct Item {
        const char* text;
        int command;
    };
    for (const Item& item : {Item{QT_TR_NOOP("播放"), kPlay}, Item{QT_TR_NOOP("暂停"), kPause}, Item{QT_TR_NOOP("停止"), kStop}, Item{QT_TR_NOOP("下一帧"), kNextFrame},
                             Item{QT_TR_NOOP("播放从时间..."), kPlayFromTime}, Item{QT_TR_NOOP("快进"), kFastForward}, Item{QT_TR_NOOP("快退"), kFastBackward}}) {
        menu.addAction(tr(item.text), this, [this, c = item.command] { Command(c); });
    }
    QWidget* button = ControlWidget(kPlayMenuButton);
    // Opens just below the button, 15 pixels in from its left edge; exec() wants screen
    // coordinates, hence the mapping.
    menu.exec(button->mapToGlobal(QPoint(15, button->height())));
}

// The result may be null, and may be a different core after a dialog or message box, because
// timers keep running meanwhile and can open another disc. Ask again instead of keeping the
// pointer across one.
CDvdMpcCore* CQuarnMediaDlg::Core() const
{
    return session_ ? session_->Core() : nullptr;
}

bool CQuarnMediaDlg::Converting() const
{
    return session_ && session_->Run().converting == 1;
}

// Tells whether the user may steer playback: a disc is open and no conversion is reading from it.
bool CQuarnMediaDlg::Guarded() const
{
    return Core() && !Converting();
}

// Stricter than Guarded: it also refuses while the session is searching for the main movie.
// Guarded comes first, so session_ is known to exist when it is used.
bool CQuarnMediaDlg::Transport() const
{
    return Guarded() && !session_->SeekingMainMovie();
}

int32_t CQuarnMediaDlg::VolumeFor(int position)
{
    // The logarithm of 0 is minus infinity, so the bottom of the bar is answered before the
    // formula.
    if (position <= 0) return -10000;
    // Position 100 gives 0, 50 gives (1.699 - 2) × 5000 = -1505, 10 gives -5000 and 1 gives
    // -10000. The next line clamps whatever falls outside that range.
    const int32_t v = static_cast<int32_t>((std::log10(static_cast<double>(position)) - 2.0) * 5000);
    return std::max(-10000, std::min(0, v));
}

// ---- opening ----

void CQuarnMediaDlg::OnOpen()
{
    if (Converting()) return;
    // Unless the user turned it off in the options.
    if (checkForUpdates == 1) updateCheck_.StartOnce(AnnounceOnGuiThread);
    COpenDlg open(drives_, lastDvdPath_, this);
    if (open.exec() != QDialog::Accepted) return;
    // Stored before the disc is tried, so the path is kept even if opening fails. WatchDrives can
    // then open it when a disc arrives in that drive.
    lastDvdPath_ = open.Chosen();
    // The output settings are asked for before the disc opens. Cancelling them keeps the old
    // settings and does not cancel the opening.
    OnOutputSettings();
    OpenDvdPath(lastDvdPath_);
}

void CQuarnMediaDlg::OpenDvd()
{
    OnOpen();
}

// Returns false with any earlier disc still usable, or true with the new one playing or being
// searched. StartUpScan relies on the result to go on to the next drive.
bool CQuarnMediaDlg::OpenDvdPath(const std::string& path)
{
    if (Converting()) return false;
    // The video area's input goes before the core it drives (a successful opening replaces it).
    input_.reset();
    // Shown before the opening because the session is handed this widget as the place for the
    // picture; the failure path hides it again if no disc is left.
    videoHost_->show();
    if (!session_->Open(path, videoHost_)) {
        // The DVD that was open stays open, with its keys and mouse.
        if (Core()) input_ = std::make_unique<VideoAreaInput>(*Core());
        else videoHost_->hide();
        // Said of what was opened: an image is no folder.
        const bool image = QFileInfo(QString::fromStdString(path)).isFile();
        ::quarn::ShowMessage(image ? tr("打开的映像文件不是一个有效的DVD电影映像") : tr("打开的目录不是一个有效的DVD电影目录"),
                             tr("警告"), kMbIconInformation, this);
        return false;
    }
    idle_->hide();
    input_ = std::make_unique<VideoAreaInput>(*Core());
    // Nothing of the disc that was open before stays on show.
    seek_->SetRange(0, 0);
    seek_->SetPosition(0);
    totalLabel_->setText("00:00:00");
    timeLabel_->setText("00:00:00/00:00:00");
    status_.ClearDisc();
    // No title has been reported for this disc, so RefreshOutputGroup leaves the output name out
    // until one is.
    previewTitle_ = -1;
    sound_->SetChecked(true);
    volume_->SetPosition(100);
    Core()->SetMute(0);
    // 0 is full volume on the core's scale, what VolumeFor(100) returns, so bar and sound agree.
    Core()->SetVolume(0);
    disc_ = DvdDisc();
    const bool facts = disc_.Open(path);
    fallbackTitle_ = 0;
    if (needFast == 1) {
        // The search replaces Play() and ends in MainMovieReached or MainMovieNotFound. If the
        // disc's title facts could not be read, it is given a count of 1.
        session_->StartMainMovieSearch(facts ? disc_.UsableTitleCount() : 1);
    } else {
        Core()->Play();
    }
    ShowPlayButton(false);
    // The toggle would close a window that is already shown, hence the test. It also creates the
    // status window on first use, before the disc name is written.
    if (!statusView_ || !statusViewShown_) ToggleStatusView();
    status_.ShowDiscName(session_->DiscName());
    RefreshOutputGroup();
    return true;
}

void CQuarnMediaDlg::StartUpScan()
{
    // Each drive in turn until one opens (at most one scan, 300 ms after start-up); the last
    // DVD path stays as it was.
    for (const std::string& drive : drives_.Drives()) {
        if (OpenDvdPath(drive)) return;
    }
}

void CQuarnMediaDlg::WatchDrives()
{
    // A disc put into the drive of the last DVD path opens it again (AutoLoad on). Not during
    // a conversion: reopening would stop the DVD it reads.
    for (const std::string& drive : drives_.Drives()) {
        const int state = drives_.DiscState(drive);
        const auto known = driveStates_.find(drive);
        // The old state has to be compared before the map entry is overwritten below, since known
        // points at that same entry. The label is read only after a change, and an empty one means
        // the change is not treated as an arrival.
        const bool arrived = known != driveStates_.end() && known->second != state && !drives_.Label(drive).empty();
        driveStates_[drive] = state;
        if (arrived && autoLoad == 1 && drive == lastDvdPath_ && !Converting()) OpenDvdPath(lastDvdPath_);
    }
}

void CQuarnMediaDlg::OnOutputSettings()
{
    if (Converting()) return;
    COutputDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The core is fetched after the dialog closes, and the new mode reaches an open disc at once
    // instead of at the next opening.
    if (CDvdMpcCore* core = Core()) core->SetDeinterlace(deinterlaceMode);
    if (!statusViewShown_) ToggleStatusView();
    RefreshOutputGroup();
}

// ---- the status window ----

void CQuarnMediaDlg::ToggleStatusView()
{
    // Created on first use and then kept: later calls only show or hide it. As a child of this
    // window it is deleted along with it.
    if (!statusView_) {
        statusView_ = new CStatusDlg(this);
        status_.SetView(statusView_);
        // The status window can also be closed by itself. Without this the flag would stay true,
        // and the next toggle would hide a window that is already gone.
        connect(statusView_, &CStatusDlg::closed, this, [this] { statusViewShown_ = false; });
    }
    if (!statusViewShown_) {
        PlaceStatusView();
        statusView_->show();
        // Set before the two calls below, because OnTimeChanged writes to the status window only
        // when this flag is true. They bring in what was skipped while it was hidden.
        statusViewShown_ = true;
        OnTimeChanged();
        RefreshOutputGroup();
    } else {
        statusView_->hide();
        statusViewShown_ = false;
    }
}

void CQuarnMediaDlg::PlaceStatusView()
{
    // Joins the right edge, one pixel lower than the top: a main window at 100, 50 puts it at 712,
    // 51. The main window has no frame, so its width is its full outer width.
    if (statusView_) statusView_->setGeometry(x() + width(), y() + 1, 220, 340);
}

void CQuarnMediaDlg::RefreshOutputGroup()
{
    if (!statusView_) return;
    status_.ShowOutput(OutputCaption(editionIndex), OutputSettings.videoDescription, OutputSettings.audioDescription,
                       outputFolder);
    // Before a title plays (a menu) there is no name to show yet.
    if (Core() && previewTitle_ >= 0) status_.ShowOutputName(OutputNamePreview());
}

void CQuarnMediaDlg::WriteTitleLine()
{
    if (!statusViewShown_ || !Core()) return;
    const DvdStatus s = Core()->Status();
    status_.ShowTitle(s.title, s.titleCount, s.chapter, s.chapterCount);
}

// The order of the tests is the priority of the messages. While converting, the user's own pause
// flag decides the text in the playing state, and a stepped or paused core still reads as
// converting.
QString CQuarnMediaDlg::StateText() const
{
    CDvdMpcCore* core = Core();
    if (!core) return "-";
    const bool fast = session_->ClockFlags() & kClockFast;
    switch (core->Status().state) {
    case DvdCoreState::None:
        return "-";
    case DvdCoreState::Ready:
        return tr("停止中");
    case DvdCoreState::Playing:
        if (Converting()) return conversionPaused_ ? tr("暂停中") : tr("正在转换");
        // The disc played to its end (or a damaged title stopped it): nothing plays.
        if (core->Status().domain == DVD_DOMAIN_Stop) return tr("停止中");
        if (fast) return tr("正在快进到主电影 ...");
        // Said while the title played in the main movie's place plays.
        if (fallbackTitle_ != 0 && core->Status().title == fallbackTitle_) return tr("没有找到主电影, 正在播放最长的标题");
        return tr("正在播放");
    case DvdCoreState::Stepped:
    case DvdCoreState::Paused:
        return Converting() ? tr("正在转换") : tr("暂停中");
    case DvdCoreState::Scanning:
        return fast ? tr("正在快进到主电影 ...") : tr("快进中 ...");
    }
    return "-";
}

// ---- the core's reports ----

void CQuarnMediaDlg::OnTimeChanged()
{
    CDvdMpcCore* core = Core();
    if (!core) return;
    const DvdStatus s = core->Status();
    // Outside a title (a menu, a stop) no title's time stands.
    const bool inTitle = s.domain == DVD_DOMAIN_Title;
    timeLabel_->setText(inTitle ? Hms(s.currentTime) + "/" + Hms(s.totalTime) : QString("00:00:00/00:00:00"));
    const int seconds = inTitle ? HmsfSeconds(s.currentTime) : 0;
    // In 5-second steps, reached from any time (a scan backwards passes few of them exactly).
    seek_->ShowPlayingPosition(seconds / 5 * 5);
    if (statusViewShown_) {
        double speed = 0;
        int left = 0;
        if (Converting() && !conversionPaused_) {
            // Beyond the percentage: how fast, and how long still.
            ConversionRun& run = session_->Run();
            // Wall-clock time since StartConversion. It can be zero or negative just after the
            // start or when the system clock is set back, so the division below is guarded.
            const double elapsed = (QDateTime::currentMSecsSinceEpoch() - runStartedMs_) / 1000.0;
            const double done = run.currentPosition - run.conversionStart;
            speed = elapsed > 0 ? done / elapsed : 0;
            // With 60 of 3660 seconds done after 20 seconds, the speed is 3 and (3660 - 60) / 3 =
            // 1200 seconds are left. At speed 0 no estimate is made and left stays 0.
            if (speed > 0) left = static_cast<int>((run.conversionDuration - done) / speed);
        }
        status_.ShowState(StateText(), speed, left);
    }
}

void CQuarnMediaDlg::OnOperationProhibited()
{
    ::quarn::ShowMessage(tr("这个操作被禁止"), tr("消息"), kMbIconInformation, this);
}

void CQuarnMediaDlg::OnVideoRightClick()
{
    RebuildDvdPopup();
    // popup() returns at once, unlike exec(), so the report that led here is not held up. The menu
    // is a member and outlives this call.
    dvdPopup_.popup(QCursor::pos());
}

void CQuarnMediaDlg::OnDomainChanged(uint32_t domain)
{
    // Kept even when the status window is hidden and the rest is skipped.
    lastDomain_ = domain;
    if (!statusViewShown_ || !Core()) return;
    Refresh();  // menus and stops report no time: the state line follows the domain
    if ((session_->ClockFlags() & kClockFast) && (domain == 2 || domain == 3)) {
        status_.ClearTitle();
        status_.ShowSubtitle("-");
    }
    // A menu or a stop: the title that played is no longer the place.
    if (domain != DVD_DOMAIN_Title) status_.ClearTitle();
    status_.ShowDomain(Core()->Status().domainName);
}

QString CQuarnMediaDlg::OutputNamePreview() const
{
    return QString::fromStdString(OutputFileNamePreview(OutputSettings, editionIndex, pspFileNumber,
                                                        BaseName(session_->DiscName(), previewTitle_)));
}

void CQuarnMediaDlg::OnTitleChanged(uint32_t title)
{
    // This and the fallback check come before the early returns, so the title number is right even
    // while the status window is hidden; RefreshOutputGroup needs it when the window is shown
    // later.
    previewTitle_ = static_cast<int>(title);
    // Any other title ends the fallback for good. With fallback 7, a report of title 3 sets it to
    // 0, and going back to 7 then reads as ordinary playback.
    if (static_cast<int>(title) != fallbackTitle_) fallbackTitle_ = 0;
    CDvdMpcCore* core = Core();
    if (!core) return;
    const DvdStatus s = core->Status();
    // The bar counts in seconds: a title of 1:30:00 gives 0 to 5400. OnSeekReleased and
    // OnTimeChanged depend on the same unit.
    seek_->SetRange(0, HmsfSeconds(s.totalTime));
    totalLabel_->setText(Hms(s.totalTime));
    timeLabel_->setText("00:00:00/" + Hms(s.totalTime));
    if (!statusViewShown_) return;
    WriteTitleLine();
    status_.ShowStreams(QString::fromUtf8(core->GetVideoDescription()), QString::fromUtf8(core->GetAudioDescription()),
                        QString::fromUtf8(core->GetSubpictureDescription()));
    status_.ShowOutputName(OutputNamePreview());
}

void CQuarnMediaDlg::OnChapterStarted(uint32_t)
{
    WriteTitleLine();
}

void CQuarnMediaDlg::OnSubpictureChanged()
{
    if (statusViewShown_ && Core()) status_.ShowSubtitle(QString::fromUtf8(Core()->GetSubpictureDescription()));
}

void CQuarnMediaDlg::OnAudioChanged()
{
    if (statusViewShown_ && Core()) status_.ShowAudio(QString::fromUtf8(Core()->GetAudioDescription()));
}

// ---- the bars ----

void CQuarnMediaDlg::OnSeekReleased(int p)
{
    if (!Guarded()) return;
    // Splits seconds into hours, minutes and seconds: 3725 becomes 1, 2 and 5.
    Core()->PlayAtTime(PackHmsf(p / 3600, p % 3600 / 60, p % 60, 1));
}

void CQuarnMediaDlg::OnVolumeReleased(int position)
{
    if (Guarded()) Core()->SetVolume(VolumeFor(position));
}

// ---- converting ----

void CQuarnMediaDlg::StartConversion()
{
    // Without a DVD, Start is the Open command.
    if (!Core()) {
        OnOpen();
        return;
    }
    // A refusal with an empty text stops the start without a message box.
    if (const auto refusal = session_->Run().StartRefusal(outputFolder)) {
        if (!refusal->text.empty()) ::quarn::ShowMessage(refusal->text, refusal->title, refusal->type, this);
        return;
    }
    // Remembered before the dialog opens, since the disc keeps its own course while the user
    // chooses. The run is for this title, whatever plays when the dialog closes.
    const int title = Core()->Status().title;
    // A job with a default range is built only to learn which container would be written, which
    // the dialog needs before a range is chosen.
    CRecordDlg dialog(*Core(), this, WrittenContainer(session_->JobFor(RangeChoice{})));
    if (dialog.exec() != QDialog::Accepted || !Core()) return;
    RangeChoice choice = dialog.Choice();
    const DvdStatus now = Core()->Status();
    if (now.domain != DVD_DOMAIN_Title || static_cast<int>(now.title) != title) {
        // The title ended (or the disc went on) behind the dialog: the title plays again from its
        // start for the run. "From the current time" has no current time left: the whole title.
        if (choice.mode == RangeMode::FromHere) choice.mode = RangeMode::WholeTitle;
        if (!session_->PlayTitleHeld(title, [] { return false; })) {
            ::quarn::ShowMessage(tr("标题 %1 无法再次播放, 转换没有开始。").arg(title), tr("错误"), kMbIconError, this);
            return;
        }
    }
    // Taken after the title has been brought back, so that wait does not count in the speed, and
    // before StartRun, so the first time reports already have a start to measure from.
    runStartedMs_ = QDateTime::currentMSecsSinceEpoch();
    conversionPaused_ = false;
    ConversionJob job = session_->JobFor(choice);
    job.title = title;
    job.tracks = dialog.Tracks();
    if (session_->StartRun(job) && statusViewShown_) {
        // The plan's real file name replaces the preview, with the folder cut off.
        status_.ShowOutputName(QString::fromStdString(std::filesystem::path(session_->Run().Plan().path).filename().string()));
        status_.ShowKeptTracks(session_->Run().Tracks());
    }
}

void CQuarnMediaDlg::StopConversion()
{
    if (!Converting()) return;
    // Any answer other than Yes, such as closing the box, lets the conversion go on.
    if (::quarn::ShowMessage(tr("正在转换中，确定真的要停止转换吗?"), tr("问题"), kMbYesNo, this) != kIdYes) return;
    session_->StopRun();
    OnTimeChanged();
}

// The reported number is not used: StartConversion reads the title from the core, and the user
// still confirms range and tracks in its dialog.
void CQuarnMediaDlg::MainMovieReached(int)
{
    StartConversion();
}

void CQuarnMediaDlg::MainMovieNotFound()
{
    // What the converter does without a main movie: the longest title, from its start.
    const int title = disc_.LongestUsableTitle();
    // Title 0 means the disc has no usable title, so nothing is started.
    if (!Core() || title == 0) return;
    // Set before playing, so reports that come while the title starts already find it.
    // OnTitleChanged keeps it because the number is the same.
    fallbackTitle_ = title;
    Core()->PlayChapterInTitle(static_cast<uint32_t>(title), 1);
    ShowPlayButton(false);
    Refresh();
}

void CQuarnMediaDlg::ConversionEnded(const RunResult& result)
{
    conversionPaused_ = false;
    // The window is brought up to date before the message box, which waits for the user. A result
    // without a message ends quietly.
    Refresh();
    if (const auto message = MessageFor(result)) ::quarn::ShowMessage(message->text, message->title, message->type, this);
}

// True offers Start and enables the commands that would disturb a run; false shows Stop Converting
// and disables them.
void CQuarnMediaDlg::ShowStartButton(bool start)
{
    ControlWidget(kStartButton)->setVisible(start);
    ControlWidget(kEndButton)->setVisible(!start);
    // Open, Output and Stop are ignored while a conversion runs: they look it.
    for (Control c : {kOpenButton, kOpenLink, kOutputButton, kStopButton}) ControlWidget(c)->setEnabled(start);
}

void CQuarnMediaDlg::ShowPlayButton(bool play)
{
    ControlWidget(kPlayButton)->setVisible(play);
    ControlWidget(kPauseButton)->setVisible(!play);
}

void CQuarnMediaDlg::ShowRange(int32_t startSeconds, int32_t endSeconds)
{
    status_.ShowRange(startSeconds, endSeconds);
}

void CQuarnMediaDlg::ShowProgress(int32_t elapsedSeconds, double percent)
{
    status_.ShowProgress(elapsedSeconds, percent);
}

int CQuarnMediaDlg::ShowMessage(const std::string& text, const std::string& title, uint32_t type)
{
    // The namespace must be spelled out: inside the class the plain name finds this member, which
    // hides the free function.
    return ::quarn::ShowMessage(text, title, type, this);
}

bool CQuarnMediaDlg::AskYesNo(const std::string& caption, const std::string& text)
{
    // The session passes the caption first, while the message box takes the text first, so the two
    // change places here.
    return ::quarn::ShowMessage(text, caption, kMbYesNo | kMbIconQuestion, this) == kIdYes;
}

// ---- the window ----

void CQuarnMediaDlg::OnClose()
{
    // A running conversion is stopped only after a Yes; any other answer leaves everything as it
    // was, and the window stays open.
    if (Converting()) {
        const QString text = Utf8(CurrentEdition().productName) + tr(" 正在转换中, 确定取消转换,退出程序?");
        if (::quarn::ShowMessage(text, tr("消息"), kMbYesNo | kMbIconInformation, this) != kIdYes) return;
        session_->StopRun();
    }
    if (Core()) Core()->Stop();
    if (statusView_) statusView_->hide();
    // Must come before close(), which calls closeEvent: with the flag still false the event would
    // be ignored and the window would stay.
    closing_ = true;
    close();
    QApplication::quit();
}

void CQuarnMediaDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Stretches the whole skin over the window, the same fit the mask was made with. If the
    // picture is missing, neither skin nor mask is applied.
    if (!background_.isNull()) painter.drawPixmap(QRectF(rect()), background_, QRectF(background_.rect()));
}

void CQuarnMediaDlg::mousePressEvent(QMouseEvent* event)
{
    // Takes the keyboard back from a child control, so F1 works again after a click on the skin.
    setFocus(Qt::MouseFocusReason);
    // The top 50 pixels are the caption: the window is dragged there.
    if (event->button() != Qt::LeftButton || event->position().y() >= 50) return;
    drag_.Press(*this, *event);
}

void CQuarnMediaDlg::mouseMoveEvent(QMouseEvent* event)
{
    drag_.Move(*this, *event);
}

void CQuarnMediaDlg::mouseReleaseEvent(QMouseEvent*)
{
    drag_.Release();
}

void CQuarnMediaDlg::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Keeps the status window docked while the main one is dragged; when hidden it is placed again
    // on its next showing.
    if (statusViewShown_) PlaceStatusView();
}

void CQuarnMediaDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F1:
        OpenLink(Utf8(CurrentEdition().webPage));
        return;
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return;  // they do not close the window
    default:
        QWidget::keyPressEvent(event);
    }
}

void CQuarnMediaDlg::closeEvent(QCloseEvent* event)
{
    // Only the close button (1012) closes the window, with its question while converting.
    if (!closing_) event->ignore();
}

}  // namespace quarn
