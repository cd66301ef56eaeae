/*
 * Lets the user choose a DVD either from a drive or from a path on disk, and keeps the choice in
 * chosen_ once OK has accepted it. SetDiscMode switches between the two halves of the dialog, and
 * OnOk reads the half that is active. table_ lists the drives in the order of the combo box, and
 * states_ holds the disc state last seen for each, so one index serves all three. A timer compares
 * the states and refills the list when one differs.
 */
#include "app/dialogs/COpenDlg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "desktop/IDriveList.h"
#include "ui/CButtonST.h"
#include "ui/DialogParts.h"
#include "ui/MessageBoxDlg.h"
#include "ui/SkComboBox.h"
#include "ui/SkEdit.h"

namespace quarn {


namespace {

// Milliseconds between two looks at the drives.
constexpr int kPollMs = 2000;
// The longest typed path OnOk takes, in characters; the rest is cut off.
constexpr int kMaxPath = 255;

}  // namespace

COpenDlg::COpenDlg(IDriveList& drives, const std::string& lastPath, QWidget* parent) : SkinDialog(parent), drives_(drives)
{
    setObjectName("109");
    resize(380, 200);
    setAccessibleName(tr("打开DVD目录..."));
    setWindowTitle(tr("打开DVD目录..."));
    MakeLabel(this, 1074, tr("打开DVD目录..."), QRect(8, 6, 120, 15), true);
    discBox_ = MakeCheckBox(this, 1120, tr("从光盘打开..."), QRect(30, 35, 150, 15));
    driveList_ = new SkComboBox(this);
    driveList_->setObjectName("1118");
    driveList_->setGeometry(35, 60, 280, 18);
    reload_ = MakeImageButton(this, 1127, 215, 214, QRect(317, 56, 25, 25), "Reload device information");
    folderBox_ = MakeCheckBox(this, 1122, tr("从硬盘选择DVD电影目录..."), QRect(30, 90, 220, 15));
    folder_ = new SkEdit(this);
    folder_->setObjectName("1123");
    folder_->SetAccepted(QString());  // a path: any character
    folder_->setGeometry(35, 115, 280, 18);
    browse_ = MakeImageButton(this, 1124, 133, 134, QRect(315, 110, 25, 25), "Open dvd directory");
    auto* ok = MakeOkButton(this, 1, QRect(80, 156, 92, 27));
    auto* cancel = MakeCancelButton(this, 2, QRect(210, 156, 92, 27));
    connect(discBox_, &QAbstractButton::clicked, this, [this] { SetDiscMode(true); });
    connect(folderBox_, &QAbstractButton::clicked, this, [this] { SetDiscMode(false); });
    connect(reload_, &QAbstractButton::clicked, this, &COpenDlg::FillDriveList);
    connect(browse_, &QAbstractButton::clicked, this, &COpenDlg::Browse);
    connect(ok, &QAbstractButton::clicked, this, &COpenDlg::OnOk);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    SetEnterAction([this] { OnOk(); });

    // The devices are read once, here. The reload button and the poll renew labels and states but
    // do not look for added drives.
    for (const std::string& device : drives_.Drives()) table_.push_back({device, {}});
    FillDriveList();
    SetDiscMode(true);
    folder_->SetEditText(QString::fromStdString(lastPath));
    // A disc put in or taken out while the dialog is open shows at once.
    connect(&poll_, &QTimer::timeout, this, &COpenDlg::PollDrives);
    // Started last, when the list and its states are filled and there is something to compare
    // with.
    poll_.start(kPollMs);
}

// Rebuilds the list, the labels and the remembered states together, so that they keep the same
// order and length. The selection is set anew as well, so a drive the user had picked may change
// on a refill.
void COpenDlg::FillDriveList()
{
    driveList_->ResetContent();
    states_.clear();
    int first = -1;
    for (size_t i = 0; i < table_.size(); ++i) {
        states_.push_back(drives_.DiscState(table_[i].device));
        table_[i].label = drives_.Label(table_[i].device);
        driveList_->AddString(QString::fromStdString(table_[i].device + " " + table_[i].label));
        // Remembers the first drive with a label, which OnOk takes as the sign of a DVD. With
        // labels "", "FILM", "" position 1 is preselected; with none, position 0.
        if (first < 0 && !table_[i].label.empty()) first = static_cast<int>(i);
    }
    if (!table_.empty()) driveList_->SetCurSel(first >= 0 ? first : 0);
}

void COpenDlg::PollDrives()
{
    for (size_t i = 0; i < table_.size() && i < states_.size(); ++i) {
        if (drives_.DiscState(table_[i].device) != states_[i]) {
            // One change refills everything, so the remaining drives need no look. The refill also
            // stores the new states, or the same change would be found again at the next tick.
            FillDriveList();
            return;
        }
    }
}

void COpenDlg::SetDiscMode(bool disc)
{
    discMode_ = disc;
    // Both boxes are set explicitly, which makes them act as a pair of radio buttons: clicking the
    // one that is already on leaves it on.
    discBox_->SetChecked(disc);
    folderBox_->SetChecked(!disc);
    driveList_->setEnabled(disc);
    reload_->setVisible(disc);
    folder_->setEnabled(!disc);
    browse_->setVisible(!disc);
    if (disc) driveList_->setFocus();
    else folder_->setFocus();
}

QString BrowseStartFolder(const QString& typed)
{
    // Where the typed path (or the last DVD) is, or the folder it lies in; else home.
    QFileInfo place(typed);
    // Two tries: the path itself, then its parent. "/films/a.iso" is no folder, so the second
    // round returns "/films". If neither is a folder, or nothing was typed, the home folder is
    // used.
    for (int up = 0; up < 2 && !typed.isEmpty(); ++up) {
        if (place.isDir()) return QDir::cleanPath(place.absoluteFilePath());
        place = QFileInfo(place.absolutePath());
    }
    return QDir::homePath();
}

QString DvdPathOfChosenFile(const QString& file)
{
    const QFileInfo chosen(file);
    // A disc's own file (VIDEO_TS.IFO, a VOB) stands for its folder; an image is opened itself.
    const QString suffix = chosen.suffix().toLower();
    // "/films/a/VIDEO_TS/VIDEO_TS.IFO" becomes "/films/a/VIDEO_TS/" with a closing slash, while
    // "/films/a.iso" stays whole. The suffix was lowered first, so the case of the name does not
    // matter.
    if (suffix == "ifo" || suffix == "bup" || suffix == "vob") return chosen.absolutePath() + '/';
    return chosen.absoluteFilePath();
}

void COpenDlg::Browse()
{
    // An image, or a DVD folder by its VIDEO_TS.IFO: one dialog for both.
    const QString file = QFileDialog::getOpenFileName(
        this, tr("选择DVD映像文件, 或DVD目录中的 VIDEO_TS.IFO"), BrowseStartFolder(folder_->GetEditText()),
        tr("DVD映像或目录") + " (*.iso *.ISO *.img *.IMG VIDEO_TS.IFO video_ts.ifo);;" + tr("所有文件") + " (*)");
    // Empty when the file dialog was cancelled: the typed path stays.
    if (file.isEmpty()) return;
    folder_->SetEditText(DvdPathOfChosenFile(file));
}

void COpenDlg::OnOk()
{
    std::string choice;
    if (discMode_) {
        const int index = driveList_->GetCurSel();
        // No drive at all is no disc either.
        if (index < 0 || index >= static_cast<int>(table_.size()) || table_[static_cast<size_t>(index)].label.empty()) {
            ShowMessage(tr("盖光驱没有DVD电影光碟 , 打开失败 !"), tr("信息"), kMbIconInformation, this);
            return;
        }
        choice = table_[static_cast<size_t>(index)].device;
    } else {
        // Cut first and trimmed afterwards, so a path of blanks alone counts as empty.
        const QString path = folder_->GetEditText().left(kMaxPath).trimmed();
        if (path.isEmpty()) {
            ShowMessage(tr("请选择DVD电影目录 !"), tr("信息"), kMbIconInformation, this);
            return;
        }
        choice = path.toStdString();
    }
    // Reached when the active half has passed its check. A refused OK returns earlier, leaving the
    // dialog open and chosen_ unchanged.
    chosen_ = choice;
    accept();
}

}  // namespace quarn
