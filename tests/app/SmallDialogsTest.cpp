// The small dialogs as real widgets, driven by control number: options, the title, chapter and
// time dialogs, and the new-version dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "app/dialogs/CSettingDlg.h"
#include "base/Edition.h"
#include "base/Settings.h"
#include "app/dialogs/CNumberListDlg.h"
#include "app/dialogs/CTimeDlg.h"
#include "media/graph/DvdTypes.h"
#include "tests/support/TempHome.h"
#include "ui/CButtonST.h"
#include "ui/CHyperLink.h"
#include "ui/SkComboBox.h"
#include "ui/SkEdit.h"
#include "ui/SkStatic.h"
#include "app/dialogs/CUpdateInfoDlg.h"

namespace quarn {
namespace {

// Looks a widget up by its control number, which is its object name in decimal: 1040 is found as
// "1040". A wrong number or a widget of another class is reported with the number, and null comes
// back. EXPECT is used because ASSERT cannot leave a function that returns a value.
template <typename T>
T* Control(QWidget& dialog, int number)
{
    T* control = dialog.findChild<T*>(QString::number(number));
    EXPECT_NE(control, nullptr) << "control " << number;
    return control;
}

class OptionsDialog : public testing::Test {
protected:
    // The switches are globals of the process, so each test sets them itself and does not depend
    // on what ran before.
    void SetUp() override
    {
        shutDownWhenDone = 0;
        needFast = 1;
        autoLoad = 0;
    }
    // Reads the settings file directly, past the globals. A key that was not written reads as an
    // empty text, so comparing with "0" also shows that the key is there.
    QString Stored(const char* key)
    {
        QSettings store(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat);
        return store.value(key).toString();
    }
    test::TempHome home;
};

// Three dialogs in a row share the globals and the settings file: the first stores two flipped
// switches, the second turns the update check off, and the third is cancelled. Each part starts
// from what the one before left.
TEST_F(OptionsDialog, OkStoresTheSwitchesAndCancelChangesNothing)
{
    {
        CSettingDlg dialog;
        EXPECT_FALSE(Control<CButtonST>(dialog, 1040)->IsChecked());
        EXPECT_TRUE(Control<CButtonST>(dialog, 1044)->IsChecked()) << "the in-memory values";
        EXPECT_EQ(Control<CButtonST>(dialog, 1044)->text(), "打开DVD电影目录后自动快进到主电影段");
        dialog.show();
        QTest::mouseClick(Control<CButtonST>(dialog, 1040), Qt::LeftButton);
        QTest::mouseClick(Control<CButtonST>(dialog, 1044), Qt::LeftButton);
        // 1041 is OK. The click is handled before mouseClick returns, so the result can be read at
        // once without running the dialog's own loop.
        QTest::mouseClick(Control<CButtonST>(dialog, 1041), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(shutDownWhenDone, 1);
    EXPECT_EQ(needFast, 0);
    // This box was not clicked, yet its key is expected in the file below: OK writes the unchanged
    // switches too.
    EXPECT_EQ(autoLoad, 0);
    EXPECT_EQ(Stored("ShutDown"), "1");
    EXPECT_EQ(Stored("AutoLoad"), "0");
    EXPECT_EQ(Stored("NeedFast"), "0");
    EXPECT_EQ(Stored("CheckForUpdates"), "1") << "the update check stays on unless turned off";
    {
        // The update check turned off, and read back as the program starts.
        CSettingDlg dialog;
        ASSERT_TRUE(Control<CButtonST>(dialog, 1046)->IsChecked());
        dialog.show();
        QTest::mouseClick(Control<CButtonST>(dialog, 1046), Qt::LeftButton);
        QTest::mouseClick(Control<CButtonST>(dialog, 1041), Qt::LeftButton);
    }
    EXPECT_EQ(Stored("CheckForUpdates"), "0");
    // Set to 1 by hand so that the 0 expected next can only come from the file, not from what the
    // dialog left in memory.
    checkForUpdates = 1;
    LoadStoredSettings();
    EXPECT_EQ(checkForUpdates, 0) << "read back as the program starts";
    {
        CSettingDlg dialog;
        EXPECT_TRUE(Control<CButtonST>(dialog, 1040)->IsChecked()) << "an earlier OK of the same run shows";
        dialog.show();
        // Each click flips a box, so OK would now turn ShutDown from 1 to 0. Escape rejects the
        // dialog, and both the globals and the file must keep their values.
        for (int box : {1040, 1044, 1045}) QTest::mouseClick(Control<CButtonST>(dialog, box), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(shutDownWhenDone, 1);
    EXPECT_EQ(autoLoad, 0);
    EXPECT_EQ(Stored("ShutDown"), "1");
    EXPECT_EQ(Stored("AutoLoad"), "0");
}

TEST(NavigationDialogs, ListTheTitlesAndChaptersWithTheCurrentOneChosen)
{
    DvdStatus status;
    status.titleCount = 12;
    status.title = 5;
    status.chapterCount = 3;
    status.chapter = 2;
    CTitleDlg titles(status);
    SkComboBox* list = Control<SkComboBox>(titles, 1119);
    ASSERT_EQ(list->Count(), 12);
    EXPECT_EQ(list->GetLBText(0), "TITLE_01");
    EXPECT_EQ(list->GetLBText(11), "TITLE_12");
    // List positions count from 0 and titles from 1: title 5 sits at position 4. One Down moves to
    // position 5, so the chosen number is 6.
    EXPECT_EQ(list->GetCurSel(), 4);
    titles.show();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::mouseClick(Control<CButtonST>(titles, 1), Qt::LeftButton);
    EXPECT_EQ(titles.chosenNumber, 6);
    EXPECT_EQ(titles.result(), QDialog::Accepted);

    CChapterDlg chapters(status);
    SkComboBox* chapterList = Control<SkComboBox>(chapters, 1076);
    EXPECT_EQ(chapterList->GetLBText(2), "CHAPTER_03");
    EXPECT_EQ(chapterList->GetCurSel(), 1);
    chapters.show();
    // Control 2 cancels. Chapter 2 was selected in the list, yet chosenNumber stays 0, so the
    // selection counts only after OK.
    QTest::mouseClick(Control<CButtonST>(chapters, 2), Qt::LeftButton);
    EXPECT_EQ(chapters.result(), QDialog::Rejected);
    EXPECT_EQ(chapters.chosenNumber, 0);
}

TEST(NavigationDialogs, TheTimeDialogTakesZeroToSixtyInEachField)
{
    DvdStatus status;
    // The frame number 9 has no field in the dialog. It is dropped, and the chosen time carries
    // frame byte 1 whatever it was.
    status.currentTime = PackHmsf(0, 12, 34, 9);
    {
        CTimeDlg dialog(&status);
        EXPECT_EQ(Control<SkEdit>(dialog, 1154)->GetEditText(), "00");
        EXPECT_EQ(Control<SkEdit>(dialog, 1155)->GetEditText(), "12");
        EXPECT_EQ(Control<SkEdit>(dialog, 1156)->GetEditText(), "34");
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << "OK at once jumps to where playback was";
        EXPECT_EQ(dialog.chosenTime, PackHmsf(0, 12, 34, 1)) << "frame byte 1";
    }
    // One typed time and what OK makes of it: prompt is a part of the message expected on refusal,
    // and focused the field that should get the cursor back.
    struct Case {
        const char *h, *m, *s;
        bool accepted;
        const char* prompt;
        int focused;
    };
    // The limit of 60 is itself accepted, in minutes and seconds alike, and 1:60:60 is not carried
    // over into 2:01:00. With 61 minutes the message names the range and the cursor goes to the
    // minutes, 1155.
    for (const Case& c : {Case{"1", "60", "60", true, "", 0}, Case{"1", "61", "00", false, "between 0 and 60", 1155},
                          Case{"", "00", "00", false, "Please enter an integer.", 1154}}) {
        SCOPED_TRACE(std::string(c.h) + ":" + c.m + ":" + c.s);
        CTimeDlg dialog(nullptr);
        dialog.show();
        Control<SkEdit>(dialog, 1154)->SetEditText(c.h);
        Control<SkEdit>(dialog, 1155)->SetEditText(c.m);
        Control<SkEdit>(dialog, 1156)->SetEditText(c.s);
        // Shared with the timer's function, which may still be pending when this round ends if no
        // box appeared. Its own copy of the pointer keeps the text alive.
        auto said = std::make_shared<QString>();
        // A refusal opens a modal box, and OnOk does not return until it is closed. The timer is
        // therefore set beforehand: it fires inside the box's event loop, notes the message and
        // closes the box with Return.
        if (!c.accepted) QTimer::singleShot(0, [said] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            if (auto* label = box->findChild<SkStatic*>("1051")) *said = label->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        dialog.OnOk();
        // Only an accepted time closes the dialog; after a refusal it stays open for another try.
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dialog.chosenTime, PackHmsf(1, 60, 60, 1)) << "handed on unchanged";
        } else {
            EXPECT_TRUE(said->contains(c.prompt)) << "said: [" << said->toStdString() << "]";
            // A platform that does not activate windows has no focus widget at all, and then the
            // field cannot be tested.
            EXPECT_TRUE(Control<SkEdit>(dialog, c.focused)->hasFocus() || !QApplication::focusWidget());
        }
    }
}

TEST(UpdateDialog, NamesTheNewVersionAndLinksToTheSite)
{
    editionIndex = 3;
    CUpdateInfoDlg dialog("2010.05.01");
    EXPECT_EQ(Control<SkStatic>(dialog, 1201)->text(), "Quarn DVD to PSP Converter 有新版本");
    EXPECT_EQ(Control<SkStatic>(dialog, 1200)->text(), "2010.05.01");
    EXPECT_EQ(Control<SkStatic>(dialog, 1202)->text(), "已经有了.");
    EXPECT_EQ(Control<CHyperLink>(dialog, 1204)->LinkTarget(), "http://www.quarn-media.example/");
    dialog.show();
    QTest::mouseClick(Control<CButtonST>(dialog, 1050), Qt::LeftButton);
    EXPECT_EQ(dialog.Result(), 2) << "closed, not answered";
    CUpdateInfoDlg empty("");
    EXPECT_EQ(Control<SkStatic>(empty, 1200)->text(), "Info");
    empty.show();
    QTest::mouseClick(Control<CButtonST>(empty, 1), Qt::LeftButton);
    EXPECT_EQ(empty.Result(), 1);
    // There is no fixture here to restore the global, and later tests of the same process read it.
    editionIndex = kBuildEditionIndex;
}

}  // namespace
}  // namespace quarn
