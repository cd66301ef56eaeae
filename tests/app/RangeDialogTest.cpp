// The conversion range dialog against a real core playing a fixture disc: its lists, the
// fields and the slider kept in step, the messages while typing and at OK, and the streams
// applied to the playing DVD at once.

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "base/Settings.h"
#include "app/dialogs/CRecordDlg.h"
#include "media/encoder/ContainerTable.h"
#include "player/CDvdMpcCore.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestDiscs.h"
#include "tests/support/WaitFor.h"
#include "ui/CButtonST.h"
#include "ui/CRangeSlider.h"
#include "ui/SkComboBox.h"
#include "ui/SkEdit.h"
#include "ui/SkStatic.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;

using test::WaitFor;

// Answers every message box shown while it lives with Enter, keeping what they said.
class MessageCatcher {
public:
    MessageCatcher()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || box->objectName() != "105") return;
            if (auto* label = box->findChild<SkStatic*>("1051")) said.push_back(label->text());
            QTest::keyClick(box, Qt::Key_Return);
        });
        timer_.start(5);
    }
    std::vector<QString> said;

private:
    QTimer timer_;
};

class RangeDialog : public testing::Test {
protected:
    void SetUp() override
    {
        recordMode = 0;
        core = std::make_unique<CDvdMpcCore>(nullptr, nullptr);
        core->SetDvdPath(test::DiscPath("menu-ntsc"));
        ASSERT_TRUE(core->OpenAndAttach());
        ASSERT_EQ(core->Play(), S_OK);
        ASSERT_TRUE(WaitFor([&] { return core->Status().domain != 0; }));
        ASSERT_TRUE(core->PlayChapterInTitle(2, 1));
        ASSERT_TRUE(WaitFor([&] { return core->Status().title == 2 && core->Status().currentTime != 0; }));
    }
    void TearDown() override { core.reset(); }
    void Type(CRecordDlg& dialog, int field, const char* text)
    {
        SkEdit* edit = dialog.TimeField(field);
        edit->SetEditText("");
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QApplication::processEvents();
    }

    test::TempHome home;
    std::unique_ptr<CDvdMpcCore> core;
};

TEST_F(RangeDialog, ListsTheTitlesStreamsAndOpensOnThePlayingPosition)
{
    CRecordDlg dialog(*core);
    EXPECT_EQ(dialog.AspectList()->Count(), 3);
    EXPECT_EQ(dialog.AspectList()->GetCurSel(), 0);
    EXPECT_EQ(dialog.AudioList()->Count(), 2);
    EXPECT_EQ(dialog.AudioList()->GetCurSel(), core->Status().audioStream);
    ASSERT_EQ(dialog.SubtitleList()->Count(), 3);
    EXPECT_EQ(dialog.SubtitleList()->GetLBText(0), "隐藏字幕");
    EXPECT_EQ(dialog.findChild<SkStatic*>("1157")->text(), "00:01:00");
    EXPECT_EQ(dialog.Mode(), 0);
    EXPECT_FALSE(dialog.TimeField(0)->isEnabled()) << "mode 0: the fields rest";
    EXPECT_EQ(dialog.TimeField(3)->GetEditText() + dialog.TimeField(4)->GetEditText() + dialog.TimeField(5)->GetEditText(),
              "000100");
    EXPECT_EQ(dialog.Slider()->Maximum(), 60);
}

// A file that takes several tracks: the lists offer every sound track as it is and every
// subtitle as a track of its own, chosen at first in a media library's file (MKV); one row
// chosen there keeps that one; an MP4 opens on the playing streams as before.
TEST_F(RangeDialog, AFileOfSeveralTracksOffersEveryTrack)
{
    {
        CRecordDlg dialog(*core, nullptr, ContainerNamed("mkv"));
        ASSERT_EQ(dialog.AudioList()->Count(), 3);
        EXPECT_EQ(dialog.AudioList()->GetLBText(2), "全部音轨 (原样保留)");
        EXPECT_EQ(dialog.AudioList()->GetCurSel(), 2);
        ASSERT_EQ(dialog.SubtitleList()->Count(), 4);
        EXPECT_EQ(dialog.SubtitleList()->GetLBText(3), "全部字幕 (可开关)");
        EXPECT_EQ(dialog.SubtitleList()->GetCurSel(), 3);
        dialog.OnOk();
        ASSERT_TRUE(dialog.Tracks().audio && dialog.Tracks().subtitles);
        EXPECT_EQ(*dialog.Tracks().audio, (std::vector<AudioTrack>{{0, SoundHandling::Keep}, {1, SoundHandling::Keep}}));
        EXPECT_EQ(dialog.Tracks().subtitles->size(), 2u);
        EXPECT_EQ(dialog.Choice().subtitle, SubtitleShown::None()) << "nothing burned in";
    }
    {
        CRecordDlg dialog(*core, nullptr, ContainerNamed("mkv"));
        dialog.AudioList()->SetCurSel(1);
        dialog.SubtitleList()->SetCurSel(0);
        dialog.OnOk();
        ASSERT_TRUE(dialog.Tracks().audio && dialog.Tracks().subtitles);
        EXPECT_EQ(*dialog.Tracks().audio, (std::vector<AudioTrack>{{1, SoundHandling::Keep}}));
        EXPECT_TRUE(dialog.Tracks().subtitles->empty());
        EXPECT_EQ(dialog.Choice().audio, 1);
    }
    {
        CRecordDlg dialog(*core, nullptr, ContainerNamed("mp4"));
        EXPECT_EQ(dialog.AudioList()->Count(), 3);
        EXPECT_EQ(dialog.AudioList()->GetCurSel(), core->Status().audioStream);
        dialog.OnOk();
        EXPECT_FALSE(dialog.Tracks().audio) << "the one sound track, encoded";
        EXPECT_FALSE(dialog.Tracks().subtitles);
    }
    CRecordDlg device(*core, nullptr, ContainerNamed("avi"));
    EXPECT_EQ(device.AudioList()->Count(), 2);
    EXPECT_EQ(device.SubtitleList()->Count(), 3);
}

TEST_F(RangeDialog, TypingAndTheSliderStayInStepAndBadTimesAreSaidInTheDialog)
{
    MessageCatcher messages;
    CRecordDlg dialog(*core);
    dialog.show();
    QTest::mouseClick(dialog.findChild<CButtonST*>("1166"), Qt::LeftButton);
    ASSERT_EQ(dialog.Mode(), 1);
    // Filled without a word in between (each keystroke is checked, and halfway times are wrong),
    // then one field typed.
    const char* times[6] = {"00", "00", "10", "00", "00", "3"};
    for (int i = 0; i < 6; ++i) dialog.TimeField(i)->SetEditText(times[i]);
    QTest::keyClick(dialog.TimeField(5), Qt::Key_End);
    QTest::keyClicks(dialog.TimeField(5), "0");
    QApplication::processEvents();
    ASSERT_TRUE(WaitFor([&] { return dialog.Slider()->Left() == 10 && dialog.Slider()->Right() == 30; }, 2s));
    EXPECT_TRUE(messages.said.empty());
    SkStatic* note = dialog.findChild<SkStatic*>("1210");
    CButtonST* ok = dialog.findChild<CButtonST*>("1");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "");
    EXPECT_TRUE(ok->isEnabled());
    Type(dialog, 0, "1");  // an hour in a one-minute title
    EXPECT_EQ(note->text(), "错误：开始时间大于电影长度");
    EXPECT_FALSE(ok->isEnabled());
    dialog.TimeField(0)->SetEditText("00");
    dialog.TimeField(2)->SetEditText("3");
    dialog.TimeField(2)->setFocus();
    QTest::keyClick(dialog.TimeField(2), Qt::Key_End);
    QTest::keyClicks(dialog.TimeField(2), "0");
    QApplication::processEvents();
    EXPECT_EQ(note->text(), "错误：开始时间大于结束时间") << "equal is refused while typing";
    EXPECT_FALSE(ok->isEnabled());
    WaitFor([] { return false; }, 100ms);
    EXPECT_TRUE(messages.said.empty()) << "no box while typing: " << messages.said.front().toStdString();

    // The thumbs dragged together show an end one second after the start.
    dialog.Slider()->grab();  // painted: the thumbs have their places
    const QPoint grab = dialog.Slider()->LeftThumbRect().center();
    QTest::mousePress(dialog.Slider(), Qt::LeftButton, {}, grab);
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(400, 0)),
                     dialog.Slider()->mapToGlobal(QPointF(grab + QPoint(400, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(dialog.Slider(), &move);
    QTest::mouseRelease(dialog.Slider(), Qt::LeftButton, {}, grab + QPoint(400, 0));
    const int right = static_cast<int>(dialog.Slider()->Right());
    EXPECT_EQ(static_cast<int>(dialog.Slider()->Left()), right);
    EXPECT_EQ(dialog.TimeField(2)->GetEditText(), QString::asprintf("%02d", right));
    EXPECT_EQ(dialog.TimeField(5)->GetEditText(), QString::asprintf("%02d", right + 1));

    // OK with a field emptied stays open and says nothing.
    const size_t before = messages.said.size();
    dialog.TimeField(4)->SetEditText("");
    dialog.OnOk();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.said.size(), before);

    // OK (Enter) on an empty range is refused with the box: a conversion of nothing is not started.
    dialog.TimeField(4)->SetEditText("00");
    dialog.TimeField(2)->SetEditText("20");
    dialog.TimeField(5)->SetEditText("20");
    dialog.OnOk();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_FALSE(messages.said.empty());
    EXPECT_EQ(messages.said.back(), "错误：开始时间大于结束时间");

    Type(dialog, 5, "45");
    EXPECT_EQ(note->text(), "");
    EXPECT_TRUE(ok->isEnabled());
    dialog.OnOk();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Choice().mode, RangeMode::Between);
    EXPECT_EQ(dialog.Choice().start, PackHmsf(0, 0, 20, 10));
    EXPECT_EQ(dialog.Choice().end, PackHmsf(0, 0, 45, 10));
    EXPECT_EQ(recordMode, 1);
}

// Typed as a person types, a key at a time with the dialog answering in between: the field being
// typed keeps what is typed (the slider follows it, it does not write it back), and holds two
// digits at most.
TEST_F(RangeDialog, ATimeTypedKeyByKeyStaysAsTyped)
{
    MessageCatcher messages;
    CRecordDlg dialog(*core);
    dialog.show();
    QTest::mouseClick(dialog.findChild<CButtonST*>("1166"), Qt::LeftButton);
    SkEdit* seconds = dialog.TimeField(2);
    seconds->setFocus();
    QTest::keyClick(seconds, Qt::Key_Home);
    QTest::keyClick(seconds, Qt::Key_End, Qt::ShiftModifier);
    for (const auto& [key, shows] : {std::pair{Qt::Key_0, "0"}, std::pair{Qt::Key_5, "05"}, std::pair{Qt::Key_7, "05"}}) {
        QTest::keyClick(seconds, key);
        WaitFor([] { return false; }, 100ms);
        EXPECT_EQ(seconds->GetEditText(), shows);
    }
    EXPECT_TRUE(messages.said.empty()) << messages.said.front().toStdString();
    EXPECT_EQ(static_cast<int>(dialog.Slider()->Left()), 5);
    dialog.OnOk();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Choice().start, PackHmsf(0, 0, 5, 10));
    EXPECT_EQ(dialog.Choice().end, core->Status().totalTime) << "the end as offered: the title's end";
}

// Start 10 s, then the end typed over the offered one field by field, key by key: every state
// in between is a wrong range, and none of them may interrupt the typing.
TEST_F(RangeDialog, ARangeTypedKeyByKeyRaisesNoBoxAndKeepsEveryDigit)
{
    MessageCatcher messages;
    CRecordDlg dialog(*core);
    dialog.show();
    QTest::mouseClick(dialog.findChild<CButtonST*>("1166"), Qt::LeftButton);
    auto typeOver = [&](int field, const char* digits) {
        SkEdit* edit = dialog.TimeField(field);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        std::string typed;
        for (const char* d = digits; *d; ++d) {
            QTest::keyClick(edit, *d);
            typed += *d;
            WaitFor([] { return false; }, 60ms);
            EXPECT_EQ(edit->GetEditText().toStdString(), typed) << "field " << field;
        }
    };
    typeOver(0, "00");
    typeOver(1, "00");
    typeOver(2, "10");
    typeOver(3, "00");
    typeOver(4, "0");
    typeOver(5, "30");
    EXPECT_TRUE(messages.said.empty()) << messages.said.front().toStdString();
    EXPECT_EQ(dialog.findChild<SkStatic*>("1210")->text(), "");
    ASSERT_TRUE(dialog.findChild<CButtonST*>("1")->isEnabled());
    QTest::mouseClick(dialog.findChild<CButtonST*>("1"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Choice().start, PackHmsf(0, 0, 10, 10));
    EXPECT_EQ(dialog.Choice().end, PackHmsf(0, 0, 30, 10));
}

TEST_F(RangeDialog, HidingSubtitlesReachesTheDvdAtOnceEvenWhenCancelled)
{
    {
        CRecordDlg dialog(*core);
        dialog.show();
        dialog.SubtitleList()->SelectAndNotify(2);
        QApplication::processEvents();
        EXPECT_EQ(core->Status().subpictureDisabled, 0);
        EXPECT_TRUE(WaitFor([&] { return core->Status().subpictureStream == 1; }, 3s));
        dialog.SubtitleList()->SelectAndNotify(0);
        QApplication::processEvents();
        QTest::mouseClick(dialog.findChild<CButtonST*>("2"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(core->Status().subpictureDisabled, 1) << "applied at once, kept after Cancel";
    CRecordDlg again(*core);
    EXPECT_EQ(again.SubtitleList()->GetCurSel(), 0) << "the dialog shows them hidden";
    again.show();
    again.AspectList()->SetCurSel(2);
    again.OnOk();
    EXPECT_EQ(again.Choice().mode, RangeMode::FromHere);
    EXPECT_EQ(again.Choice().aspect, 2);
    EXPECT_EQ(again.Choice().subtitle, SubtitleShown::None());
}

// A title that declares an audio stream the disc holds no sound of: the list leaves it out, and
// the entries after it choose their own streams.
TEST(RangeDialogStreams, LeavesOutAudioTheDiscDoesNotHold)
{
    test::TempHome home;
    recordMode = 0;
    CDvdMpcCore core(nullptr, nullptr);
    core.SetDvdPath(test::DiscPath("sync-ntsc"));
    ASSERT_TRUE(core.OpenAndAttach());
    ASSERT_EQ(core.Play(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return core.Status().domain != 0; }));
    ASSERT_TRUE(core.PlayChapterInTitle(2, 1));
    ASSERT_TRUE(WaitFor([&] { return core.Status().title == 2 && core.Status().currentTime != 0; }));
    CRecordDlg dialog(core);
    dialog.show();
    ASSERT_EQ(dialog.AudioList()->Count(), 2) << "audio 0 and 2; audio 1 is declared only";
    EXPECT_FALSE(core.AudioPresent(1));
    dialog.AudioList()->SelectAndNotify(1);
    QApplication::processEvents();
    dialog.OnOk();
    EXPECT_EQ(dialog.Choice().audio, 2);
}

}  // namespace
}  // namespace quarn
