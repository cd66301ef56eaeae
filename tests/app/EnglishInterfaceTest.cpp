// The interface on an English desktop: every window and dialog, its popup menus and message
// boxes show no Chinese character in any visible text, tooltip or menu item, and every caption
// fits its control. On a Chinese desktop no translation is installed: the program's own texts.

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "app/CQuarnMediaDlg.h"
#include "app/dialogs/CSettingDlg.h"
#include "app/CStatusDlg.h"
#include "app/StatusPresenter.h"
#include "base/Edition.h"
#include "base/Settings.h"
#include "base/Translation.h"
#include "app/dialogs/CRecordDlg.h"
#include "conversion/OutputNaming.h"
#include "conversion/RunResult.h"
#include "desktop/IDriveList.h"
#include "player/CDvdMpcCore.h"
#include "app/dialogs/CNumberListDlg.h"
#include "app/dialogs/COpenDlg.h"
#include "app/dialogs/CTimeDlg.h"
#include "app/dialogs/COutputDlg.h"
#include "profiles/MemoryList.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileCatalogue.h"
#include "profiles/ProfileTexts.h"
#include "tests/support/FakeConversionOwner.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestDiscs.h"
#include "ui/CAboutDlg.h"
#include "ui/CButtonST.h"
#include "ui/CHyperLink.h"
#include "ui/MessageBoxDlg.h"
#include "ui/SkComboBox.h"
#include "ui/SkStatic.h"
#include "app/dialogs/CUpdateInfoDlg.h"

namespace quarn {
namespace {

// An empty drive list makes the open dialog look the same on every machine, whatever drives that
// machine has.
class NoDrives : public IDriveList {
public:
    std::vector<std::string> Drives() override { return {}; }
    std::string Label(const std::string&) override { return {}; }
    int DiscState(const std::string&) override { return 1; }
};

bool HasChinese(const QString& text)
{
    // Besides the ideographs (4e00-9fff) the ranges take in CJK punctuation (3000-303f) and the
    // full-width forms (ff00-ffef), so a full-width comma or colon left in an otherwise English
    // text is found too. An empty text never matches.
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(cjk);
}

// What is wrong with one window's texts: Chinese left, or a caption larger than its place.
class TextCheck {
public:
    explicit TextCheck(QString window) : window_(std::move(window)) {}

    // Problems are only collected here, and Expect turns them into test failures, so one run lists
    // all the bad texts of a window. Empty texts are counted as well.
    void Text(const QString& where, const QString& text)
    {
        ++texts;
        if (HasChinese(text)) problems.push_back(window_ + " " + where + ": Chinese left: " + text);
    }

    void Widgets(QWidget* top)
    {
        Text("title", top->windowTitle());
        Text("accessible name", top->accessibleName());
        // findChildren goes down through all levels but leaves out the window itself, so the
        // window is put in first to have its own tooltip checked.
        std::vector<QWidget*> all{top};
        for (QWidget* w : top->findChildren<QWidget*>()) all.push_back(w);
        for (QWidget* w : all) {
            // Visibility is judged relative to the window, not the screen: a control hidden in the
            // window is passed over, while a window not yet shown can still be checked.
            if (w != top && !w->isVisibleTo(top)) continue;
            const QString where = w->metaObject()->className() + QStringLiteral(" ") + w->objectName();
            Text(where + " tooltip", w->toolTip());
            if (auto* button = qobject_cast<CButtonST*>(w)) {
                Text(where, button->text());
                const QRect area = button->CaptionArea();
                // The caption is wrapped at the width of its area, so a long caption mostly shows
                // as too much height, and too much width means that one word alone does not fit.
                // In an area of 70x16, a caption that wraps to two lines of 14 pixels needs a
                // height of 28 and is reported.
                const QRect needed = button->fontMetrics().boundingRect(area, Qt::AlignLeft | Qt::TextWordWrap, button->text());
                if (!button->text().isEmpty() && (needed.width() > area.width() || needed.height() > area.height())) {
                    problems.push_back(window_ + " " + where + ": \"" + button->text() + "\" needs " + Size(needed.size()) +
                                       ", has " + Size(area.size()));
                }
            } else if (auto* label = qobject_cast<SkStatic*>(w)) {
                Text(where, label->text());
                const QFontMetrics metrics(label->font());
                // A label is measured without word wrap: only its own line breaks start a new
                // line, and the widest line decides.
                const QStringList lines = label->text().split('\n');
                int widest = 0;
                for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
                // One pixel is counted between lines but none after the last. With a font height
                // of 14, two lines need 2 * 15 - 1 = 29.
                const int tall = static_cast<int>(lines.size()) * (metrics.height() + 1) - 1;
                // A field that starts inside the label's place (the value beside a caption)
                // ends the room the caption has.
                int room = label->width();
                // Only direct children of the same parent are compared, because their geometry is
                // in the same coordinates as the label's.
                for (QWidget* other : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    const QRect g = other->geometry();
                    if (other == label || !other->isVisibleTo(top) || g.x() <= label->x()) continue;
                    // The other control must also share some height with the label. A label at x
                    // 10 with width 200 and a field at x 90 in the same row leave a room of 80.
                    // Each hit shrinks the room that the next control is tested against, so the
                    // nearest field decides in whatever order they come.
                    if (g.x() < label->x() + room && g.top() < label->geometry().bottom() && g.bottom() > label->y()) {
                        room = g.x() - label->x();
                    }
                }
                // One pixel of extra height is tolerated: 29 needed in a label 28 high still
                // passes. Width has no such tolerance.
                if (!label->text().isEmpty() && (widest > room || tall > label->height() + 1)) {
                    problems.push_back(window_ + " " + where + ": \"" + label->text() + "\" needs " +
                                       Size(QSize(widest, tall)) + ", has " + Size(QSize(room, label->height())));
                }
            } else if (auto* link = qobject_cast<CHyperLink*>(w)) {
                Text(where, link->text());
            } else if (auto* list = qobject_cast<SkComboBox*>(w)) {
                // Every entry of the list is read, not just the selected one. Entries are checked
                // for Chinese only, not for their width.
                for (int i = 0; i < list->Count(); ++i) Text(where + " item", list->GetLBText(i));
            }
        }
    }

    void Menu(QMenu* menu)
    {
        for (QAction* action : menu->actions()) {
            Text("menu item", action->text());
            // Submenus are walked through their actions, without being opened.
            if (action->menu()) Menu(action->menu());
        }
    }

    std::vector<QString> problems;
    int texts = 0;

private:
    static QString Size(QSize s) { return QString("%1x%2").arg(s.width()).arg(s.height()); }
    QString window_;
};

// Looks at the popup menu that opens during action, then closes it.
void CheckPopup(TextCheck& check, const std::function<void()>& action)
{
    bool seen = false;
    // The timer is started before the action because a menu run modally keeps action() from
    // returning until it is closed. The timer then fires inside the menu's own event loop, and
    // closing the menu there lets the action finish.
    QTimer::singleShot(50, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = true;
            check.Menu(menu);
            menu->close();
        }
    });
    action();
    // For a menu that opens without blocking, the events are run here for up to 20 * 20 = 400 ms.
    // That is well past the 50 ms of the timer, which refers to this function's locals and must
    // fire before they are gone.
    for (int i = 0; i < 20 && !seen; ++i) QTest::qWait(20);
    EXPECT_TRUE(seen) << "the popup menu opened";
    // A popup left open would take the mouse and keyboard from whatever the test does next.
    if (QWidget* still = QApplication::activePopupWidget()) still->close();
}

class EnglishInterface : public testing::Test {
protected:
    void SetUp() override
    {
        // If this fails, the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(InstallTranslation(QLocale(QLocale::English, QLocale::UnitedStates)));
        profileFolder = QUARN_SHIPPED_PROFILES;
        OutputSettings = {};
        outputFolder = "/home/me/Videos/";
    }
    void TearDown() override
    {
        // The translation and the edition are global to the process, so both are put back for the
        // tests that follow.
        RemoveTranslation();
        editionIndex = kBuildEditionIndex;
    }
    static void Expect(const TextCheck& check)
    {
        // A check that looked at nothing would otherwise pass without a word.
        EXPECT_GT(check.texts, 0);
        for (const QString& problem : check.problems) ADD_FAILURE() << problem.toStdString();
    }
    test::TempHome home;
};

TEST_F(EnglishInterface, TheMainWindowItsMenusAndTheStatusWindow)
{
    // The window keeps using this object through the pointer, so it is declared first and
    // destroyed last.
    test::FakePowerControl power;
    CQuarnMediaDlg window(&power);
    window.show();
    TextCheck check("main window");
    check.Widgets(&window);
    EXPECT_EQ(window.findChild<CButtonST*>("1003")->text(), "Open");
    CheckPopup(check, [&] { window.OnVideoRightClick(); });
    CheckPopup(check, [&] { window.Command(1018); });  // the Play button's menu
    Expect(check);

    CStatusDlg status(&window);
    // The lines the presenter words while a title plays and a run goes on.
    StatusPresenter presenter;
    // The view is set before the first Show call, and the check comes after the last one, so it
    // reads the lines as worded with real values.
    presenter.SetView(&status);
    presenter.ShowTitle(1, 4, 3, 3);
    presenter.ShowState("Converting", 2.5, 60);
    presenter.ShowRange(0, 64);
    presenter.ShowProgress(10, 15.6);
    TextCheck statusCheck("status window");
    statusCheck.Widgets(&status);
    Expect(statusCheck);
}

TEST_F(EnglishInterface, EveryDialog)
{
    NoDrives drives;
    // The disc has several titles and chapters, so the dialogs that choose among them have
    // something to list. The time dialog gets a pointer to it, so it must outlive the dialogs.
    DvdStatus dvd;
    dvd.titleCount = 3;
    dvd.title = 1;
    dvd.chapterCount = 12;
    dvd.chapter = 2;
    // Each entry only holds the recipe: the dialog is built when the loop below calls it, and is
    // gone before the next one is made.
    std::vector<std::pair<QString, std::function<std::unique_ptr<QWidget>()>>> dialogs = {
        {"options", [] { return std::make_unique<CSettingDlg>(); }},
        {"open", [&] { return std::make_unique<COpenDlg>(drives, ""); }},
        {"time", [&] { return std::make_unique<CTimeDlg>(&dvd); }},
        {"title", [&] { return std::make_unique<CTitleDlg>(dvd); }},
        {"chapter", [&] { return std::make_unique<CChapterDlg>(dvd); }},
        {"about", [] { return std::make_unique<CAboutDlg>(); }},
        {"new version", [] { return std::make_unique<CUpdateInfoDlg>("2.0"); }},
    };
    for (int edition : {3, 7}) {  // the PSP edition shows the file-number row
        editionIndex = edition;
        dialogs.emplace_back(QString("output %1").arg(edition), [] { return std::make_unique<COutputDlg>(); });
    }
    for (auto& [name, make] : dialogs) {
        // Failures are raised inside Expect, at the same place for all dialogs, so the trace tells
        // which dialog was being checked.
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<QWidget> dialog = make();
        dialog->show();
        TextCheck check(name);
        check.Widgets(dialog.get());
        Expect(check);
    }
}

// Every name and option value of the shipped profile files, of every edition, reads in English
// (a text added to the files without its translation shows here).
TEST_F(EnglishInterface, EveryShippedProfileNameAndValue)
{
    LoadCatalogue();
    TextCheck check("profiles");
    for (int edition = 0; edition < kEditionCount; ++edition) {
        MemoryList profiles;
        FillProfileList(edition, profiles, nullptr);
        EXPECT_GT(profiles.RowCount(), 0) << edition;
        // Taken after FillProfileList and indexed by the same row as the profiles, so the two
        // lists must stay in step: groups[row] belongs to profiles.rows[row].
        const std::vector<std::string> groups = profileDatalists;
        for (int row = 0; row < profiles.RowCount(); ++row) {
            check.Text("edition " + QString::number(edition) + " name", ProfileText(profiles.rows[static_cast<size_t>(row)]));
            for (const char* key : kOptionKeys) {
                MemoryList values;
                FillOptionList(groups[static_cast<size_t>(row)], key, values);
                for (const std::string& value : values.rows) check.Text(QString(key) + " value", ProfileText(value));
            }
        }
    }
    Expect(check);
    // Exact wordings are compared as well, since an empty or wrong English text would pass the
    // search for Chinese.
    EXPECT_EQ(ProfileText("MP3 音频"), "MP3 audio");
    EXPECT_EQ(ProfileText("立体声"), "Stereo");
    EXPECT_EQ(ProfileText("320x240"), "320x240") << "what needs no translation stays";
    EXPECT_EQ(ProfileText("Original"), "Original");
    EXPECT_EQ(ProfileText("WMV9 视频 (320x240)"), "WMV (Windows Media 8 compatible) video (320x240)")
        << "named by what is written: there is no Windows Media 9 encoder";
}

TEST_F(EnglishInterface, TheRangeDialogOnAPlayingDisc)
{
    CDvdMpcCore core(nullptr, nullptr);
    core.SetDvdPath(test::DiscPath("menu-ntsc"));
    // The path must be set before opening. The dialog works on the opened core, so a failure here
    // ends the test before the dialog is built.
    ASSERT_TRUE(core.OpenAndAttach());
    CRecordDlg dialog(core);
    dialog.show();
    TextCheck check("range");
    check.Widgets(&dialog);
    Expect(check);
}

TEST_F(EnglishInterface, MessagesAndTheirBoxes)
{
    TextCheck check("messages");
    // The paths and the reason are plain ASCII, so any Chinese found in a message comes from its
    // own wording.
    const RunResult done{RunOutcome::Completed, "/home/me/Videos/MOVIE_Title01.avi", {}};
    const RunResult failed{RunOutcome::Failed, "/home/me/Videos/MOVIE_Title01.avi", "disk full"};
    for (const RunResult& result : {done, failed}) {
        const std::optional<RunMessage> message = MessageFor(result);
        ASSERT_TRUE(message);
        check.Text("run message", QString::fromStdString(message->text));
        check.Text("run caption", QString::fromStdString(message->title));
        // The same text is checked again inside its box, where it must also fit the label beside
        // the box's other controls.
        MessageBoxDlg box(QString::fromStdString(message->text), QString::fromStdString(message->title), message->type);
        box.show();
        check.Widgets(&box);
    }
    EXPECT_EQ(QString::fromStdString(MessageFor(done)->text), "The conversion finished successfully!");
    for (int edition = 0; edition < kEditionCount; ++edition) {
        check.Text("output caption", QString::fromStdString(OutputCaption(edition)));
    }
    Expect(check);
}

TEST(ChineseInterface, KeepsTheProgramsOwnTexts)
{
    // False means that nothing was installed. Both regions are tried because the language decides,
    // not the country.
    EXPECT_FALSE(InstallTranslation(QLocale(QLocale::Chinese, QLocale::China)));
    EXPECT_FALSE(InstallTranslation(QLocale(QLocale::Chinese, QLocale::Taiwan)));
    test::TempHome home;
    test::FakePowerControl power;
    CQuarnMediaDlg window(&power);
    EXPECT_EQ(window.findChild<CButtonST*>("1003")->text(), QString("打开"));
    EXPECT_EQ(QString::fromStdString(MessageFor({RunOutcome::Completed, "x.avi", {}})->text), QString("转换已成功完成!"));
    // The profile files' English words and misleading names in the program's own words.
    EXPECT_EQ(ProfileText("Original"), QString("原始"));
    EXPECT_EQ(ProfileText("WMV9 视频 (640x480)"), QString("WMV (兼容 Windows Media 8) 视频 (640x480)"));
    EXPECT_EQ(ProfileText("立体声"), QString("立体声"));
    // Any other language is English.
    EXPECT_TRUE(InstallTranslation(QLocale(QLocale::German, QLocale::Germany)));
    // The same call now gives the English text: the wording is looked up at each call, so a change
    // of translation takes effect at once.
    EXPECT_EQ(QString::fromStdString(MessageFor({RunOutcome::Completed, "x.avi", {}})->text),
              QString("The conversion finished successfully!"));
    // There is no fixture to clean up here. Without this, later tests in the same process that
    // expect the Chinese texts would get English.
    RemoveTranslation();
}

}  // namespace
}  // namespace quarn
