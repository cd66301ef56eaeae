// The open dialog against drives of the test's own: which drive it offers, the two modes, and
// what OK refuses.

#include <map>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

#include <QDir>
#include <QTemporaryDir>

#include "base/Translation.h"
#include "desktop/IDriveList.h"
#include "desktop/SystemDrives.h"
#include "app/dialogs/COpenDlg.h"
#include "ui/CButtonST.h"
#include "ui/SkComboBox.h"
#include "ui/SkEdit.h"
#include "ui/SkStatic.h"

namespace quarn {
namespace {

// The labels map is the whole state of the fake: each key is a device path and its value the
// disc's label, with an empty label standing for an empty drive. A test changes the hardware by
// assigning a new map. Since std::map iterates in key order, Drives() lists /dev/sr0 before
// /dev/sr1 however they were entered.
class FakeDrives : public IDriveList {
public:
    std::vector<std::string> Drives() override
    {
        std::vector<std::string> out;
        for (const auto& [device, label] : labels) out.push_back(device);
        return out;
    }
    // Operator[] adds an empty entry for a path that is not in the map, so asking about an unknown
    // drive makes Drives() list it from then on.
    std::string Label(const std::string& drive) override { return labels[drive]; }
    int DiscState(const std::string& drive) override { return labels[drive].empty() ? 1 : 4; }
    std::map<std::string, std::string> labels;
};

// A control's object name is its number in decimal, so 1118 is looked up as "1118". The result is
// null if no child has both that name and type T, and the callers use it unchecked.
template <typename T>
T* Control(QWidget& dialog, int number)
{
    return dialog.findChild<T*>(QString::number(number));
}

// Answers the next message box with Enter; what it said.
std::shared_ptr<QString> AnswerNextMessage()
{
    // Shared with the timer's lambda, which runs after this function has returned.
    auto said = std::make_shared<QString>();
    // The timer fires once an event loop runs, which is the message box's own loop. Call this
    // before the action that opens the box, because that action does not return until the box is
    // answered. With no box open the string stays empty and the caller's comparison fails.
    QTimer::singleShot(0, [said] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        if (auto* label = box->findChild<SkStatic*>("1051")) *said = label->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    return said;
}

TEST(OpenDialog, OffersTheFirstDriveWithADiscAndRefusesAnEmptyOne)
{
    FakeDrives drives;
    drives.labels = {{"/dev/sr0", ""}, {"/dev/sr1", "MY_MOVIE"}};
    COpenDlg dialog(drives, "");
    dialog.show();
    SkComboBox* list = Control<SkComboBox>(dialog, 1118);
    ASSERT_EQ(list->Count(), 2);
    // An entry is the device, a space and the label, so an empty drive's entry ends in the space.
    EXPECT_EQ(list->GetLBText(0), "/dev/sr0 ");
    EXPECT_EQ(list->GetLBText(1), "/dev/sr1 MY_MOVIE");
    EXPECT_EQ(list->GetCurSel(), 1) << "the first drive that holds a disc";
    EXPECT_TRUE(dialog.DiscMode());

    list->SetCurSel(0);
    auto said = AnswerNextMessage();
    QTest::mouseClick(Control<CButtonST>(dialog, 1), Qt::LeftButton);
    EXPECT_EQ(*said, "盖光驱没有DVD电影光碟 , 打开失败 !");
    EXPECT_TRUE(dialog.isVisible()) << "it stays open";

    // The disc is taken out of sr1 and put into sr0: the list follows.
    drives.labels = {{"/dev/sr0", "OTHER"}, {"/dev/sr1", ""}};
    // Polling by hand makes the change of discs visible at once, without waiting for a timer.
    dialog.PollDrives();
    EXPECT_EQ(list->GetLBText(0), "/dev/sr0 OTHER");
    EXPECT_EQ(list->GetCurSel(), 0);
    // No answer is armed this time: a refusal would open a message box that nobody closes.
    QTest::mouseClick(Control<CButtonST>(dialog, 1), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Chosen(), "/dev/sr0");
}

TEST(OpenDialog, WithoutAnyDriveDiscModeRefusesAndFolderModeTakesATypedPath)
{
    FakeDrives none;
    COpenDlg dialog(none, "/media/films/OLD/");
    dialog.show();
    EXPECT_EQ(Control<SkEdit>(dialog, 1123)->GetEditText(), "/media/films/OLD/") << "the last path to start from";
    auto said = AnswerNextMessage();
    dialog.OnOk();
    EXPECT_EQ(*said, "盖光驱没有DVD电影光碟 , 打开失败 !") << "no drive is no disc";
    EXPECT_TRUE(dialog.isVisible());

    // The mode switch.
    QTest::mouseClick(Control<CButtonST>(dialog, 1122), Qt::LeftButton);
    EXPECT_FALSE(dialog.DiscMode());
    // 1120 and 1122 are the disc and folder switches, and one being checked unchecks the other.
    // The drive list 1118 and button 1127 belong to disc mode, the path field 1123 and button 1124
    // to folder mode. The list and field are enabled or disabled, the buttons shown or hidden.
    EXPECT_TRUE(Control<CButtonST>(dialog, 1122)->IsChecked());
    EXPECT_FALSE(Control<CButtonST>(dialog, 1120)->IsChecked());
    EXPECT_FALSE(Control<SkComboBox>(dialog, 1118)->isEnabled());
    EXPECT_TRUE(Control<CButtonST>(dialog, 1127)->isHidden());
    EXPECT_TRUE(Control<SkEdit>(dialog, 1123)->isEnabled());
    EXPECT_FALSE(Control<CButtonST>(dialog, 1124)->isHidden());

    SkEdit* folder = Control<SkEdit>(dialog, 1123);
    folder->SetEditText("");
    // Each call answers one message only, so the second refusal needs its own.
    said = AnswerNextMessage();
    dialog.OnOk();
    EXPECT_EQ(*said, "请选择DVD电影目录 !");
    EXPECT_TRUE(dialog.isVisible());

    // Whatever is typed is a path to open, spaces, quotes and all.
    folder->setFocus();
    QTest::keyClicks(folder, "/home/me/My DVDs/It's \"here\"; rm -rf x.iso");
    // Return in the path field acts as OK.
    QTest::keyClick(folder, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Chosen(), "/home/me/My DVDs/It's \"here\"; rm -rf x.iso");

    QTest::mouseClick(Control<CButtonST>(dialog, 1120), Qt::LeftButton);
    EXPECT_TRUE(dialog.DiscMode());
    // The dialog is closed by now, so isVisible() would be false for both buttons. isHidden()
    // still tells which one the mode has hidden.
    EXPECT_FALSE(Control<CButtonST>(dialog, 1127)->isHidden());
    EXPECT_TRUE(Control<CButtonST>(dialog, 1124)->isHidden());
}

// Browse starts where the typed path is (or the folder it lies in), else at home, never in the
// program's folder; a chosen image is opened itself, a disc's VIDEO_TS.IFO or VOB stands for
// its folder.
TEST(OpenDialog, BrowseStartsAtThePathOrHomeAndTakesAnImageOrAFolder)
{
    QTemporaryDir place;
    ASSERT_TRUE(QDir(place.path()).mkpath("disc/VIDEO_TS"));
    const QString disc = place.path() + "/disc";
    // The trailing slash is dropped, because the expected path is compared as text.
    EXPECT_EQ(BrowseStartFolder(disc + "/"), disc);
    EXPECT_EQ(BrowseStartFolder(disc + "/movie.iso"), disc) << "an image's folder";
    EXPECT_EQ(BrowseStartFolder(""), QDir::homePath());
    // The search does not climb to the nearest existing ancestor, which would be the root here: if
    // neither the path nor its parent exists, home is taken.
    EXPECT_EQ(BrowseStartFolder("/no/such/place/at/all"), QDir::homePath());
    EXPECT_EQ(DvdPathOfChosenFile(disc + "/movie.iso"), disc + "/movie.iso");
    // None of these files exists on disk, so the name alone decides. The folder comes back with
    // its trailing slash, unlike the start folder above.
    EXPECT_EQ(DvdPathOfChosenFile(disc + "/VIDEO_TS/VIDEO_TS.IFO"), disc + "/VIDEO_TS/");
    EXPECT_EQ(DvdPathOfChosenFile(disc + "/VIDEO_TS/VTS_01_1.VOB"), disc + "/VIDEO_TS/");
}

TEST(SystemDrives, ListsTheOpticalDrivesInOrderAndReadsNoLabelWithoutADisc)
{
    QTemporaryDir sys;
    for (const char* name : {"sda", "sr10", "sr0", "sr2", "loop0"}) QDir(sys.path()).mkdir(name);
    SystemDrives drives(sys.path().toStdString());
    // The order is by number: sorted as text, sr10 would come before sr2. The sda and loop0
    // entries are left out.
    EXPECT_EQ(drives.Drives(), (std::vector<std::string>{"/dev/sr0", "/dev/sr2", "/dev/sr10"}));
    EXPECT_EQ(drives.Label("/dev/no-such-drive"), "");
    // A device that cannot be opened gives a negative state, distinct from the fake's 1 for an
    // empty drive.
    EXPECT_LT(drives.DiscState("/dev/no-such-drive"), 0);
}

// On a Chinese desktop Qt's own file dialog speaks Chinese too, not English between Chinese
// dialogs.
TEST(OpenDialog, TheFileDialogSpeaksTheInterfacesLanguage)
{
    InstallTranslation(QLocale(QLocale::Chinese, QLocale::China));
    FakeDrives drives;
    COpenDlg dialog(drives, "");
    dialog.show();
    QString lookIn, fileName;
    // The delay gives the file dialog time to open inside Browse(), which blocks until reject()
    // below. Capturing by reference works because the locals outlive that call.
    QTimer::singleShot(200, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!files) return;
        // These are the object names Qt gives the labels in its own file dialog. A label that is
        // not found leaves its string empty, and the check below then fails.
        if (auto* label = files->findChild<QLabel*>("lookInLabel")) lookIn = label->text();
        if (auto* label = files->findChild<QLabel*>("fileNameLabel")) fileName = label->text();
        files->reject();
    });
    dialog.Browse();
    RemoveTranslation();
    auto chinese = [](const QString& text) {
        // One character from the main block of CJK ideographs is enough; an empty text has none
        // and counts as not Chinese.
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
    };
    EXPECT_TRUE(chinese(lookIn)) << lookIn.toStdString();
    EXPECT_TRUE(chinese(fileName)) << fileName.toStdString();
}

}  // namespace
}  // namespace quarn
