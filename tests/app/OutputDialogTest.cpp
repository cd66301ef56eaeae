// The output settings dialog over the shipped profile files: its lists, the PSP number rule,
// and what OK and Cancel leave in OutputSettings and the settings.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "base/Edition.h"
#include "base/Settings.h"
#include "app/dialogs/COutputDlg.h"
#include "profiles/OutputSettings.h"
#include "tests/support/TempHome.h"
#include "ui/CButtonST.h"
#include "ui/CReadOnlyEdit.h"
#include "ui/SkComboBox.h"
#include "ui/SkStatic.h"

namespace quarn {
namespace {

// Controls carry their number as object name in decimal text, so 1145 is looked up as "1145".
// findChild gives null when no child has both that name and type T, and most callers dereference
// the result unchecked, so number and type must both match the dialog.
template <typename T>
T* Control(QWidget& dialog, int number)
{
    return dialog.findChild<T*>(QString::number(number));
}

// The dialog reads and writes globals, so SetUp puts known values into those listed there before
// each test. A test sets editionIndex itself before it builds a dialog, and TearDown restores the
// build's own value. home is a member, so it exists before SetUp runs and outlasts TearDown.
class OutputDialog : public testing::Test {
protected:
    void SetUp() override
    {
        profileFolder = QUARN_SHIPPED_PROFILES;
        OutputSettings = {};
        storedChoice = {};
        outputFolder = "/home/me/Videos/";
        pspFileNumber = 10001;
    }
    void TearDown() override { editionIndex = kBuildEditionIndex; }
    test::TempHome home;
};

TEST_F(OutputDialog, FillsTheEditionsProfilesAndTheirOptionsTheSameEachTime)
{
    editionIndex = 7;
    std::vector<QString> first;
    // The second dialog is built in the same process as the first, so lists kept between openings
    // and appended to would show up as a longer or different record.
    for (int opening = 0; opening < 2; ++opening) {
        COutputDlg dialog;
        SkComboBox* profiles = dialog.ProfileList();
        ASSERT_GT(profiles->Count(), 0);
        EXPECT_EQ(profiles->GetCurSel(), 0);
        std::vector<QString> shown;
        for (int i = 0; i < profiles->Count(); ++i) shown.push_back(profiles->GetLBText(i));
        for (int key = 0; key < kOptionCount; ++key) {
            SkComboBox* list = dialog.OptionList(key);
            // Records only the selected entry of each option; an empty list has no selection to
            // read and is skipped.
            if (list->Count() > 0) shown.push_back(list->GetLBText(list->GetCurSel()));
        }
        EXPECT_GT(dialog.OptionList(kVideoCodec)->Count(), 0);
        EXPECT_TRUE(Control<CReadOnlyEdit>(dialog, 1145)->isHidden()) << "no PSP number outside the PSP edition";
        if (opening == 0) first = shown;
        else EXPECT_EQ(shown, first) << "re-read, not appended";
    }
}

TEST_F(OutputDialog, OkStoresTheChoiceAndCancelLeavesEverythingAsItWas)
{
    editionIndex = 7;
    {
        COutputDlg dialog;
        dialog.show();
        SkComboBox* profiles = dialog.ProfileList();
        // Row 1 exists only with two or more profiles; the deinterlace change below gives Cancel
        // something to discard in either case.
        if (profiles->Count() > 1) {
            profiles->SelectAndNotify(1);
            QApplication::processEvents();
        }
        Control<SkComboBox>(dialog, 1160)->SelectAndNotify(2);
        QTest::mouseClick(Control<CButtonST>(dialog, 1042), Qt::LeftButton);
    }
    EXPECT_EQ(OutputSettings.applied, 0) << "Cancel stores nothing";
    EXPECT_EQ(deinterlaceMode, 0);
    EXPECT_TRUE(OutputSettings.format.empty());
    {
        COutputDlg dialog;
        dialog.show();
        SkComboBox* deinterlace = Control<SkComboBox>(dialog, 1160);
        // Three entries make row 2, chosen below, a valid one.
        ASSERT_EQ(deinterlace->Count(), 3);
        EXPECT_EQ(deinterlace->GetCurSel(), 0) << "automatic unless chosen otherwise";
        deinterlace->SelectAndNotify(2);
        QTest::mouseClick(Control<CButtonST>(dialog, 1041), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(deinterlaceMode, 2);
    {
        COutputDlg dialog;
        EXPECT_EQ(Control<SkComboBox>(dialog, 1160)->GetCurSel(), 2) << "opens on the stored choice";
    }
    EXPECT_EQ(OutputSettings.applied, 1);
    EXPECT_FALSE(OutputSettings.format.empty());
    EXPECT_FALSE(OutputSettings.videoCodec.empty());
    EXPECT_GT(OutputSettings.width, 0);
    // Reads the file through a separate QSettings, so the values must have been written out and
    // not just held in the globals. They are compared as text because an INI file stores them as
    // text.
    QSettings store(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat);
    EXPECT_EQ(store.value("Output/Output Folder").toString(), "/home/me/Videos/");
    EXPECT_EQ(store.value("Output/Deinterlace").toString(), "2");
    // SetUp does not reset this global, so the 2 stored by OK would otherwise carry over into
    // later tests in the same run.
    deinterlaceMode = 0;
}

// Opening another disc shows the dialog again: it must open on what the user chose, so that OK
// keeps it rather than setting the first profile back.
TEST_F(OutputDialog, ReopensOnTheConfirmedProfileAndOptions)
{
    editionIndex = 7;
    // Declared outside the block because the reopened dialog is checked against them after the
    // first one is destroyed.
    int row = 0, key = -1;
    QString option;
    {
        COutputDlg dialog;
        dialog.show();
        SkComboBox* profiles = dialog.ProfileList();
        ASSERT_GT(profiles->Count(), 2);
        // The last profile with a choice among its options (the copy's have none).
        for (row = profiles->Count() - 1; row >= 0 && key < 0; --row) {
            profiles->SelectAndNotify(row);
            QApplication::processEvents();
            // No break here, so the last listed option with a choice wins: if both kVideoSize and
            // kVolume qualify, key ends as kVolume.
            for (int k : {kVideoSize, kVideoBitrate, kAudioBitrate, kSampleRate, kVolume}) {
                if (dialog.OptionList(k)->Count() > 1) key = k;
            }
            // Leaves before the loop's --row runs. A match at row 4 keeps row at 4; ending through
            // the loop condition would leave 3, a profile that was never confirmed.
            if (key >= 0) break;
        }
        ASSERT_GE(key, 0) << "an option with a choice";
        SkComboBox* list = dialog.OptionList(key);
        // Steps to the next entry and wraps: with 3 entries and 2 selected, (2 + 1) % 3 gives 0.
        // Count is above 1, so the result always differs from the current selection.
        const int other = (list->GetCurSel() + 1) % list->Count();
        list->SelectAndNotify(other);
        QApplication::processEvents();
        option = list->GetLBText(other);
        QTest::mouseClick(Control<CButtonST>(dialog, 1041), Qt::LeftButton);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    // A copy, because the second OK writes OutputSettings again.
    const OutputSettingsRecord confirmed = OutputSettings;
    COutputDlg again;
    again.show();
    EXPECT_EQ(again.ProfileList()->GetCurSel(), row);
    // Compared by text, so the same option must be shown and not merely the same position.
    EXPECT_EQ(again.OptionList(key)->GetLBText(again.OptionList(key)->GetCurSel()), option);
    QTest::mouseClick(Control<CButtonST>(again, 1041), Qt::LeftButton);
    EXPECT_EQ(OutputSettings.format, confirmed.format);
    EXPECT_EQ(OutputSettings.width, confirmed.width);
    EXPECT_EQ(OutputSettings.videoBitrate, confirmed.videoBitrate);
    EXPECT_EQ(OutputSettings.audioBitrate, confirmed.audioBitrate);
    EXPECT_EQ(OutputSettings.sampleRate, confirmed.sampleRate);
    EXPECT_EQ(OutputSettings.volume, confirmed.volume);
    EXPECT_EQ(OutputSettings.videoCodec, confirmed.videoCodec);
    EXPECT_EQ(OutputSettings.audioChannels, confirmed.audioChannels);
}

TEST_F(OutputDialog, ThePspNumberMustBeFiveDigits)
{
    editionIndex = 3;
    COutputDlg dialog;
    dialog.show();
    CReadOnlyEdit* number = Control<CReadOnlyEdit>(dialog, 1145);
    ASSERT_FALSE(number->isHidden());
    EXPECT_EQ(number->text(), "10001");
    // The same value as "00123" used below, but three characters long: the rule is about the
    // digits typed, not the size of the number.
    number->setText("123");
    auto said = std::make_shared<QString>();
    // Queued before OnOk because the message box holds that call in its own event loop. The timer
    // fires inside that loop, copies the message and presses Return, which closes the box and lets
    // OnOk come back. It fires once, so the second OnOk has nothing to answer a box.
    QTimer::singleShot(0, [said] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            if (auto* label = box->findChild<SkStatic*>("1051")) *said = label->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    dialog.OnOk();
    EXPECT_EQ(*said, "PSP 文件编号必须是5位数字 !");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(pspFileNumber, 10001);
    EXPECT_EQ(OutputSettings.applied, 0);
    number->setText("00123");
    dialog.OnOk();
    EXPECT_FALSE(dialog.isVisible());
    // Leading zeros count towards the five digits but are lost in the stored integer; the next
    // dialog pads 123 back to "00123".
    EXPECT_EQ(pspFileNumber, 123);
    COutputDlg again;
    EXPECT_EQ(Control<CReadOnlyEdit>(again, 1145)->text(), "00123");
}

}  // namespace
}  // namespace quarn
