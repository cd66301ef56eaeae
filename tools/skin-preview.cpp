// skin-preview: shows the skin with its controls in place, to look at it while it is drawn:
// the main window's layout (edition N), a message box, or the about dialog. With --grab FILE
// it writes a picture of the window instead of showing it (QT_SCALE_FACTOR=2 for 200 %).
//   skin-preview main [EDITION] [--grab FILE]
//   skin-preview message [--grab FILE]
//   skin-preview about [--grab FILE]
//   skin-preview controls [--grab FILE]    drop-down lists (one open), fields, the range slider
//   skin-preview fields [--grab FILE]      the same with every list closed
//   skin-preview options|time|title|update [--grab FILE]   the small dialogs
//   skin-preview output [EDITION] [--grab FILE]            the output settings dialog
//   skin-preview record DVD [--grab FILE]                  the range dialog over a DVD's second title

#include <cstdio>
#include <string>

#include <QApplication>
#include <QBitmap>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <memory>

#include "app/dialogs/CSettingDlg.h"
#include "app/dialogs/CRecordDlg.h"
#include "player/CDvdMpcCore.h"
#include "base/AppFolder.h"
#include "app/dialogs/COutputDlg.h"
#include "profiles/ProfileCatalogue.h"
#include "base/Edition.h"
#include "app/dialogs/CNumberListDlg.h"
#include "app/dialogs/CTimeDlg.h"
#include "media/graph/DvdTypes.h"
#include "app/dialogs/CUpdateInfoDlg.h"
#include "base/Settings.h"
#include "ui/CAboutDlg.h"
#include "ui/CAlphaCtrl.h"
#include "ui/CBitSlider.h"
#include "ui/CRangeSlider.h"
#include "ui/SkComboBox.h"
#include "ui/SkEdit.h"
#include "ui/SkinDialog.h"
#include "ui/CButtonST.h"
#include "ui/MessageBoxDlg.h"
#include "ui/SkStatic.h"
#include "ui/SkinResources.h"

namespace {

using namespace quarn;

// A frameless window painted with the skin and cut to its shape. The controls sit at fixed pixel
// positions that fit the 612 × 496 size only, so a new size means moving each of them.
class Preview : public QWidget {
public:
    // The edition is an offset into the picture numbers: edition 2 takes skin 312 here and idle
    // picture 321 further down.
    explicit Preview(int edition) : QWidget(nullptr, Qt::FramelessWindowHint), skin_(SkinPixmap(310 + edition))
    {
        resize(612, 496);
        // The shape: everything that is not pure green.
        const QImage image = skin_.toImage().scaled(612, 496);
        // MaskInColor sets the bits of the green pixels, and QBitmap::fromImage turns the white of
        // those set bits into transparent ones, so green ends up outside the window. The match is
        // exact, and the scaling above is Qt's default without smoothing, which blends no green
        // into shades that would miss it.
        setMask(QBitmap::fromImage(image.createMaskFromColor(qRgb(0, 255, 0), Qt::MaskInColor)));
        const char* texts[] = {"打开", "导航", "播放", "输出", "选项", "状态"};
        // The labels start 65 pixels apart but are 70 wide, so neighbours overlap by 5 pixels; the
        // last one runs from 350 to 420.
        for (int i = 0; i < 6; ++i) {
            // Created with this window as parent, so Qt deletes the controls together with it and
            // no pointer has to be kept.
            auto* b = new CButtonST(this);
            b->setText(QString::fromUtf8(texts[i]));
            b->UseParentBackground();
            b->SetHoverFrame(false);
            b->SetStateColor(CButtonST::TextNormal, Qt::black);
            b->SetStateColor(CButtonST::TextFocus, Qt::black);
            b->SetStateColor(CButtonST::TextHover, QColor(175, 5, 5));
            b->SetStateColor(CButtonST::BackHover, QColor(175, 5, 5));
            b->setGeometry(25 + i * 65, 62, 70, 16);
        }
        // A square button: size serves as width and height. The hover picture stands before the
        // normal one, in the order they are passed to SetIconPair.
        struct Image {
            int x, y, size, hover, normal;
            bool visible;
        };
        for (const Image& i : {Image{530, 11, 20, 260, 261, true}, Image{552, 11, 20, 151, 152, true},
                               Image{574, 11, 20, 149, 150, true}, Image{35, 413, 32, 341, 340, true},
                               Image{70, 413, 32, 249, 248, true}, Image{105, 409, 40, 241, 240, true},
                               Image{148, 409, 40, 245, 244, true}, Image{191, 413, 32, 247, 246, true},
                               Image{226, 413, 32, 255, 254, true}, Image{434, 417, 63, 147, 148, true}}) {
            auto* b = new CButtonST(this);
            b->SetIconPair(i.hover, i.normal);
            b->UseParentBackground();
            b->SetHoverFrame(false);
            b->setGeometry(i.x, i.y, i.size, i.size);
        }
        auto* sound = new CButtonST(this, true);
        sound->SetIconPair(342, 343);
        sound->UseParentBackground();
        sound->SetHoverFrame(false);
        sound->SetChecked(true);
        sound->setGeometry(270, 422, 19, 19);
        auto* version = new SkStatic(this);
        version->setText("Version " + QString::fromStdString(versionText));
        version->setGeometry(415, 26, 150, 18);
        auto* time = new SkStatic(this);
        time->setText("00:12:34/01:45:00");
        QFont digits = time->font();
        digits.setPixelSize(11);  // the time fits the tray
        time->setFont(digits);
        time->setGeometry(500, 386, 120, 13);
        auto* idle = new CAlphaCtrl(this);
        idle->move(15, 95);
        idle->SetBitmap(319 + edition, 1);
        auto* seek = new CBitSlider(this);
        seek->setGeometry(22, 380, 470, 25);
        seek->CreateThumb(137, 15, 9);
        seek->SetTrackBitmaps(138, 139);
        seek->thumbOffset = 8;
        // The range is in seconds and agrees with the time label above: 01:45:00 is 6300 and
        // 00:12:34 is 754.
        seek->SetRange(0, 6300);
        seek->SetPosition(754);
        auto* volume = new CBitSlider(this);
        volume->setGeometry(290, 416, 100, 25);
        volume->CreateThumb(346, 15, 9);
        volume->SetTrackBitmaps(344, 345);
        volume->thumbOffset = 10;
        volume->SetTipMode(CBitSlider::PercentTip);
        // No range is set for this slider, so 50 is a position in the range it starts with.
        volume->SetPosition(50);
    }

protected:
    // Stretches the skin over the whole window, just as the mask was scaled to it, so picture and
    // outline match even when the skin has another size.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(rect(), skin_);
    }

private:
    QPixmap skin_;
};

// Only schedules the picture and returns at once; the caller must go on to app.exec() for the
// timer to fire. The window is captured by reference and has to live until then, which holds for
// locals of main that stay in scope while exec runs. The file name is copied.
void Grab(QWidget& window, const QString& file)
{
    // The fade has run, every control has painted.
    QTimer::singleShot(400, [&window, file] {
        const QPixmap picture = window.grab();
        // A failed save is reported, and the program still quits, so a run with --grab does not
        // stay waiting on an open window.
        if (!picture.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        QApplication::quit();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Pixmaps need a living QApplication, so the skin comes after it and before the first window.
    InitSkin();
    QStringList args = app.arguments().mid(1);
    QString grab;
    // Both the option and its file name are taken out, so the remaining arguments keep their
    // places wherever the option stood: "main --grab a.png 3" becomes "main 3".
    if (const int at = static_cast<int>(args.indexOf("--grab")); at >= 0 && at + 1 < args.size()) {
        grab = args[at + 1];
        args.remove(at, 2);
    }
    const QString what = args.value(0, "main");
    if (what == "main") {
        // Text that is not a number gives 0 from toInt, and so edition 0.
        editionIndex = args.value(1, QString::number(kBuildEditionIndex)).toInt();
        // Has to be set before the window is built, because the Preview constructor copies it into
        // the version label.
        versionText = "2009.01.01";
        Preview window(editionIndex);
        window.show();
        if (!grab.isEmpty()) Grab(window, grab);
        return app.exec();
    }
    // Both words build the same dialog; they differ only in the timer below that opens the size
    // list.
    if (what == "controls" || what == "fields") {
        SkinDialog dialog;
        dialog.resize(380, 260);
        auto* caption = new SkStatic(&dialog);
        caption->SetBold(true);
        caption->setText("输出设置...");
        caption->setGeometry(8, 6, 120, 15);
        const char* labels[] = {"视频编码", "视频大小", "帧率", "章节"};
        for (int i = 0; i < 4; ++i) {
            auto* label = new SkStatic(&dialog);
            label->setText(QString::fromUtf8(labels[i]));
            label->setGeometry(20, 40 + i * 30, 70, 15);
        }
        auto* codec = new SkComboBox(&dialog);
        for (const char* item : {"xvid", "mpeg4", "h264"}) codec->AddString(item);
        codec->SetCurSel(0);
        codec->setGeometry(100, 38, 150, 18);
        auto* size = new SkComboBox(&dialog);
        // Thirty sizes, all 4:3, from 160x120 to 624x468, enough to make a long list. Entry 4,
        // selected next, is 224x168.
        for (int i = 0; i < 30; ++i) size->AddString(QString("%1x%2").arg(160 + i * 16).arg(120 + i * 12));
        size->SetCurSel(4);
        size->setGeometry(100, 68, 150, 18);
        auto* rate = new SkComboBox(&dialog);
        rate->AddString("29.97");
        rate->SetCurSel(0);
        rate->setGeometry(100, 98, 150, 18);
        // One list and one field are disabled, so that this look can be compared with the enabled
        // one beside it.
        rate->setEnabled(false);
        auto* number = new SkEdit(&dialog);
        number->SetEditText("10001");
        number->setGeometry(100, 128, 150, 18);
        auto* disabled = new SkEdit(&dialog);
        disabled->SetEditText("12.5");
        disabled->setGeometry(260, 128, 90, 18);
        disabled->setEnabled(false);
        auto* range = new CRangeSlider(&dialog);
        range->setGeometry(20, 175, 340, 11);
        range->SetBounds(1, 5400);
        range->SetSelection(600, 3000);
        dialog.show();
        number->setFocus();
        if (what == "controls") {
            // Runs once the event loop has started and the dialog is up. With size as the context
            // object, the call is dropped if the list is destroyed first.
            QTimer::singleShot(100, size, [size] {
                size->List().DropDown();
                size->ListKey(Qt::Key_Down);
            });
        }
        if (!grab.isEmpty()) {
            // The delay must stay longer than the 100 ms after which the list opens, or the
            // picture would show it closed. Grab is not used here because it renders just the one
            // widget it is given.
            QTimer::singleShot(900, [&dialog, size, grab] {
                // The dialog with its open list: the screen's picture of both.
                QPixmap picture = dialog.screen()->grabWindow(0);
                // Some platforms give a null or fully transparent picture for a screen grab. The
                // pixel at 10, 10 is the probe, and opaque black does not count as empty; in that
                // case the dialog is rendered by itself.
                if (picture.isNull() || picture.toImage().pixelColor(10, 10) == QColor(0, 0, 0, 0)) picture = dialog.grab();
                picture.save(grab);
                QApplication::quit();
            });
        }
        return app.exec();
    }
    if (what == "record") {
        // A DVD playing its second title, as at a conversion's start.
        CDvdMpcCore core(nullptr, nullptr);
        core.SetDvdPath(args.value(1).toStdString());
        // Without a disc that opens and plays there is nothing to show, so the program ends with 1
        // before any window appears.
        if (!core.OpenAndAttach() || core.Play() != S_OK) return 1;
        // Waits up to 500 × 10 ms, about five seconds, for playback to enter a domain. No event
        // loop runs yet, so processEvents keeps events flowing meanwhile. On a timeout the code
        // carries on with whatever state the core has reached.
        for (int i = 0; i < 500 && core.Status().domain == 0; ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        core.PlayChapterInTitle(2, 1);
        // The same bounded wait, now for a time other than 0, so that the dialog normally opens on
        // a title that is already running.
        for (int i = 0; i < 500 && core.Status().currentTime == 0; ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        recordMode = 1;
        // Declared after core, whose reference it takes, and therefore destroyed before it; keep
        // this order.
        CRecordDlg dialog(core);
        dialog.show();
        if (!grab.isEmpty()) Grab(dialog, grab);
        return app.exec();
    }
    if (what == "output") {
        // The edition and the profile folder are globals, set before the dialog is constructed.
        editionIndex = args.value(1, QString::number(kBuildEditionIndex)).toInt();
        InitAppFolder();
        profileFolder = DataFolder();
        COutputDlg dialog;
        dialog.show();
        if (!grab.isEmpty()) Grab(dialog, grab);
        return app.exec();
    }
    if (what == "options" || what == "time" || what == "title" || what == "update") {
        // Made-up playback state: title 3 of 12, at 1:12:34. It is declared ahead of the dialog
        // because CTimeDlg is given its address, so it must be destroyed later.
        DvdStatus status;
        status.titleCount = 12;
        status.title = 3;
        status.currentTime = PackHmsf(1, 12, 34, 0);
        needFast = 1;
        // The enclosing condition lets in exactly the four words tested below, so one of them
        // fills the pointer. A word added there needs its own line here, or show() would be called
        // on null.
        std::unique_ptr<QDialog> dialog;
        if (what == "options") dialog = std::make_unique<CSettingDlg>();
        if (what == "time") dialog = std::make_unique<CTimeDlg>(&status);
        if (what == "title") dialog = std::make_unique<CTitleDlg>(status);
        if (what == "update") dialog = std::make_unique<CUpdateInfoDlg>("2010.05.01");
        dialog->show();
        if (!grab.isEmpty()) Grab(*dialog, grab);
        return app.exec();
    }
    if (what == "about") {
        // Set first, as the CAboutDlg constructor reads it when composing the product line.
        versionText = "2009.01.01";
        CAboutDlg dialog;
        dialog.show();
        if (!grab.isEmpty()) Grab(dialog, grab);
        return app.exec();
    }
    // Reached for "message" and for any word not matched above. The text mixes blank lines, a long
    // path and a long sentence, which tries out the box's layout.
    MessageBoxDlg box("转换失败!\n\n输出文件: /home/user/Videos/MY_MOVIE_Title01.avi\n\n"
                      "The encoder could not write the file: No space left on device",
                      "错误", kMbIconError);
    box.show();
    if (!grab.isEmpty()) Grab(box, grab);
    return app.exec();
}
