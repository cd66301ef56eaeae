/*
 * Builds the output settings dialog and copies its state to and from the global output settings.
 * The constructor wraps each of the option lists in a ComboListControl, through which the profile
 * code fills it, and then fills the profile list. The chosen profile row picks a group of data,
 * and OnProfileSelChange refills the option lists from that group. RestoreStoredChoice lays the
 * stored choice over that result, while OnOk reads the lists back into an OptionChoice. Option
 * lists are indexed by key throughout, and profile rows index the global profile tables.
 */
#include "app/dialogs/COutputDlg.h"

#include <algorithm>

#include <QFileDialog>
#include <QRegularExpressionValidator>

#include "base/Edition.h"
#include "base/Settings.h"
#include "profiles/OutputSettings.h"
#include "ui/CAlphaCtrl.h"
#include "ui/CButtonST.h"
#include "ui/CReadOnlyEdit.h"
#include "ui/DialogParts.h"
#include "ui/MessageBoxDlg.h"
#include "ui/SkComboBox.h"
#include "ui/SkStatic.h"

namespace quarn {

namespace {

// The option lists: number, place, and the key each is filled from (in kOptionKeys order).
struct OptionPlace {
    int number;
    QRect place;
};
// The index of an entry is its key, so swapping two entries would show one option's contents
// beside the other's label. The numbers do not follow the keys (1039 comes after 1032, 1038 before
// 1035), so they cannot be computed. An entry left out would still compile and give a list
// numbered 0 with an empty rectangle.
constexpr std::array<OptionPlace, kOptionCount> kOptionPlaces = {{
    {1029, QRect(310, 98, 120, 18)},   // vcodec
    {1030, QRect(310, 128, 120, 18)},  // vsize
    {1031, QRect(310, 188, 120, 18)},  // framerate
    {1032, QRect(310, 158, 120, 18)},  // vbitrate
    {1039, QRect(310, 218, 120, 18)},  // aspect
    {1038, QRect(520, 98, 120, 18)},   // acodec
    {1035, QRect(520, 128, 120, 18)},  // achannel
    {1034, QRect(520, 158, 120, 18)},  // abitrate
    {1036, QRect(520, 188, 120, 18)},  // asample
    {1037, QRect(520, 218, 120, 18)},  // avolume
}};

}  // namespace

COutputDlg::COutputDlg(QWidget* parent) : SkinDialog(parent)
{
    setObjectName("104");
    resize(690, 360);
    SetBackgroundPicture(349);
    setAccessibleName(tr("输出设置..."));
    setWindowTitle(tr("输出设置..."));
    MakeLabel(this, 1074, tr("输出设置..."), QRect(8, 6, 120, 15), true)->hide();
    auto* picture = new CAlphaCtrl(this);
    picture->setObjectName("1056");
    picture->move(32, 100);
    // The editions' pictures are numbered consecutively from 328: edition index 2 loads 330.
    picture->SetBitmap(328 + editionIndex, 30);
    MakeLabel(this, 1017, tr("输出选择"), QRect(230, 70, 80, 15));
    profileList_ = MakeList(1043, QRect(310, 68, 330, 18));
    MakeList(1028, QRect(310, 68, 330, 18))->hide();  // the template's spare list, never filled
    struct Label {
        int number;
        const char* text;
        QRect place;
    };
    for (const Label& l : {Label{1018, QT_TR_NOOP("视频编码"), QRect(230, 100, 80, 15)}, Label{1024, QT_TR_NOOP("视频大小"), QRect(230, 130, 80, 15)},
                           Label{1025, QT_TR_NOOP("视频质量"), QRect(230, 160, 80, 15)}, Label{1019, QT_TR_NOOP("帧率"), QRect(230, 190, 80, 15)},
                           Label{1027, QT_TR_NOOP("宽高比"), QRect(230, 220, 80, 15)}, Label{1020, QT_TR_NOOP("音频编码"), QRect(440, 100, 80, 15)},
                           Label{1026, QT_TR_NOOP("声道"), QRect(440, 130, 80, 15)}, Label{1021, QT_TR_NOOP("音频质量"), QRect(440, 160, 80, 15)},
                           Label{1022, QT_TR_NOOP("采样率"), QRect(440, 190, 80, 15)}, Label{1023, QT_TR_NOOP("音量"), QRect(440, 220, 80, 15)}}) {
        MakeLabel(this, l.number, tr(l.text), l.place);
    }
    for (int key = 0; key < kOptionCount; ++key) {
        options_[static_cast<size_t>(key)] = MakeList(kOptionPlaces[static_cast<size_t>(key)].number,
                                                      kOptionPlaces[static_cast<size_t>(key)].place);
        optionControls_[static_cast<size_t>(key)] = std::make_unique<ComboListControl>(*options_[static_cast<size_t>(key)]);
    }
    const bool psp = editionIndex == kPspEdition;
    // The separator runs where the PSP number's row is: only the other editions show it, up to
    // the deinterlacing choice beside it.
    MakeEtchedLine(this, QRect(190, 253, 240, 1))->setVisible(!psp);
    MakeLabel(this, 1161, tr("去隔行"), QRect(440, 250, 80, 15));
    deinterlace_ = MakeList(1160, QRect(520, 248, 120, 18));
    // In the order of the setting's values.
    for (const char* text : {QT_TR_NOOP("自动"), QT_TR_NOOP("总是"), QT_TR_NOOP("从不")}) deinterlace_->AddString(tr(text));
    // A stored value outside 0 to 2, such as 7 or -1, shows the first row instead of selecting
    // nothing.
    deinterlace_->SetCurSel(deinterlaceMode >= 0 && deinterlaceMode <= 2 ? deinterlaceMode : 0);
    MakeLabel(this, 1144, tr("PSP文件编号"), QRect(230, 248, 80, 15))->setVisible(psp);
    pspNumber_ = new CReadOnlyEdit(this);
    pspNumber_->setObjectName("1145");
    pspNumber_->setGeometry(310, 246, 120, 18);
    pspNumber_->setMaxLength(5);
    // The pattern also matches an empty or short text, which has to be possible while typing; OnOk
    // checks for exactly five digits.
    pspNumber_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), pspNumber_));
    pspNumber_->setVisible(psp);
    MakeLabel(this, 1159, tr("输出目录"), QRect(230, 280, 80, 15));
    folder_ = new CReadOnlyEdit(this);
    folder_->setObjectName("1146");
    folder_->setGeometry(310, 278, 300, 18);
    folder_->setReadOnly(true);
    folder_->SetBackColour(QColor(255, 255, 255));
    auto* browse = MakeImageButton(this, 1004, 133, 134, QRect(615, 274, 25, 25), "Output folder");
    auto* ok = MakeOkButton(this, 1041, QRect(335, 310, 92, 27));
    auto* cancel = MakeCancelButton(this, 1042, QRect(455, 310, 92, 27));
    connect(browse, &QAbstractButton::clicked, this, &COutputDlg::Browse);
    connect(ok, &QAbstractButton::clicked, this, &COutputDlg::OnOk);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(profileList_, &SkComboBox::selectionChanged, this, [this] { OnProfileSelChange(); });
    SetEnterAction([this] { OnOk(); });

    LoadCatalogue();
    profileControl_ = std::make_unique<ComboListControl>(*profileList_);
    // The callback uses optionControls_, so the loop that creates them must run first.
    // RestoreStoredChoice comes afterwards because it checks the stored row against the number of
    // profiles in the list.
    FillProfileList(editionIndex, *profileControl_, [this] { OnProfileSelChange(); });
    RestoreStoredChoice();
    // Padding with zeros makes a stored number pass the length check in OnOk: 42 is shown as
    // 00042.
    pspNumber_->setText(QString::asprintf("%05d", pspFileNumber));
    folder_->setText(QString::fromStdString(outputFolder));
    profileList_->setFocus();
}

// The adapters are members and go before the base class deletes the child widgets, so none
// outlives the list it refers to.
COutputDlg::~COutputDlg() = default;

SkComboBox* COutputDlg::MakeList(int number, const QRect& place)
{
    auto* list = new SkComboBox(this);
    list->setObjectName(QString::number(number));
    list->setGeometry(place);
    return list;
}

// With no row selected, or a row beyond profileDatalists, the option lists keep what they hold.
void COutputDlg::OnProfileSelChange()
{
    const int row = profileList_->GetCurSel();
    if (row < 0 || static_cast<size_t>(row) >= profileDatalists.size()) return;
    const std::string& group = profileDatalists[static_cast<size_t>(row)];
    for (int key = 0; key < kOptionCount; ++key) {
        FillOptionList(group, kOptionKeys[static_cast<size_t>(key)], *optionControls_[static_cast<size_t>(key)]);
    }
}

void COutputDlg::RestoreStoredChoice()
{
    const OptionChoice& choice = storedChoice;
    if (choice.profileRow < 0 || choice.profileRow >= profileList_->Count()) return;
    profileList_->SetCurSel(choice.profileRow);
    // The refill must come before the loop below: the stored texts and the channel row can only be
    // found among this profile's entries.
    OnProfileSelChange();
    for (int key = 0; key < kOptionCount; ++key) {
        const auto k = static_cast<size_t>(key);
        // Channels are restored by row, the other options by text. If the stored row does not fit
        // this profile's list, say row 3 of 2 entries, channels fall back to the text as well. An
        // empty text leaves the selection made by the refill.
        if (key == kAudioChannels && choice.channelsRow >= 0 && choice.channelsRow < options_[k]->Count()) {
            options_[k]->SetCurSel(choice.channelsRow);
        } else if (!choice.texts[k].empty()) {
            optionControls_[k]->SelectText(choice.texts[k]);
        }
    }
}

void COutputDlg::Browse()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("选择输出目录"), folder_->text(),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return;
    // The folder is kept with a trailing slash: "/home/video" becomes "/home/video/", while "/"
    // stays as it is. Cancelling gives an empty string and leaves the field alone.
    folder_->setText(folder.endsWith('/') ? folder : folder + '/');
}

void COutputDlg::OnOk()
{
    if (editionIndex == kPspEdition) {
        const QString number = pspNumber_->text().left(9);
        // "00042" passes and is stored as 42, since toInt reads decimal despite the leading zeros;
        // "42" is refused.
        if (number.size() != 5) {
            ShowMessage(tr("PSP 文件编号必须是5位数字 !"), tr("警告"), kMbIconWarning, this);
            return;
        }
        pspFileNumber = number.toInt();
    }
    OptionChoice choice;
    choice.profileRow = profileList_->GetCurSel();
    for (int key = 0; key < kOptionCount; ++key) {
        choice.texts[static_cast<size_t>(key)] = optionControls_[static_cast<size_t>(key)]->SelectedText();
    }
    choice.channelsRow = options_[kAudioChannels]->GetCurSel();
    // The row has to be a valid index into profileFormats before the choice is handed to
    // StoreOutputSettings.
    if (choice.profileRow < 0 || static_cast<size_t>(choice.profileRow) >= profileFormats.size()) {
        // Nothing to store: the edition's profile files are missing.
        ShowMessage(tr("没有可用的输出设置, 请检查 dvd setting 文件夹。"), tr("错误"), kMbIconError, this);
        return;
    }
    outputFolder = folder_->text().left(255).toStdString();
    WriteSetting("\\Output", "Output Folder", outputFolder);
    if (editionIndex == kPspEdition) WriteSetting("\\Output", "PSP File Number", std::to_string(pspFileNumber));
    // No selection (a negative row) counts as 0, automatic.
    deinterlaceMode = std::max(0, deinterlace_->GetCurSel());
    WriteSetting("\\Output", "Deinterlace", std::to_string(deinterlaceMode));
    // The reset comes before the store so that it cannot wipe the new choice, and applied is set
    // after both so that neither can change it.
    ResetOutputSettings(OutputSettings);
    StoreOutputSettings(choice);
    OutputSettings.applied = 1;
    accept();
}

}  // namespace quarn
