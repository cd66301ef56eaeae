/*
 * Builds and runs a modal notice or question whose buttons, icon and fallback caption come from
 * one bit mask. The constructor creates the parts, fills in their texts, breaks the message into
 * lines_ and then calls Layout, which measures those finished texts to size the box and place its
 * parts. Button clicks, Enter and Escape lead to Answer, which stores result_ and ends the dialog.
 * ShowMessage waits in exec() and reads the stored value afterwards.
 */
#include "ui/MessageBoxDlg.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTextLayout>

#include "ui/CButtonST.h"
#include "ui/DialogParts.h"
#include "ui/SkIcon.h"
#include "ui/SkStatic.h"
#include "ui/SkinResources.h"

namespace quarn {

namespace {

// The message's lines; a line wider than the widest allowed is broken at a word boundary, or
// anywhere for text without spaces (paths, Chinese).
QStringList WrappedLines(const QString& text, const QFont& font, int maxWidth)
{
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // An empty paragraph measures 0, so blank lines in the message survive as empty entries.
        if (QFontMetrics(font).horizontalAdvance(paragraph) <= maxWidth) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the start and length are read, because it decides how
            // many characters the line takes. trimmed() then drops the space left at the break.
            line.setLineWidth(maxWidth);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

}  // namespace

MessageBoxDlg::MessageBoxDlg(const QString& text, const QString& title, uint32_t type, QWidget* parent)
    : SkinDialog(parent), type_(type)
{
    setObjectName("105");
    setAccessibleName(title);
    captionLabel_ = new SkStatic(this);
    captionLabel_->setObjectName("1049");
    captionLabel_->SetBold(true);
    textLabel_ = new SkStatic(this);
    textLabel_->setObjectName("1051");
    kindIcon_ = new SkIcon(this);
    kindIcon_->setObjectName("1052");
    // The two halves of the mask are read separately: 0x34 gives 4 in the low half, so Yes and No,
    // and 0x30 in the high half, so the warning icon 129.
    const bool yesNo = (type & 0x0F) == kMbYesNo;
    const bool two = yesNo || (type & 0x0F) == kMbOkCancel;
    firstButton_ = MakeAnswerButton(this, 1, yesNo ? tr("是") : tr("确定"), true);
    secondButton_ = MakeAnswerButton(this, 2, yesNo ? tr("否") : tr("取消"), false);
    secondButton_->setVisible(two);
    closeButton_ = MakeCloseButton(this, 1050);
    connect(firstButton_, &QAbstractButton::clicked, this, [this] { Answer(true); });
    connect(secondButton_, &QAbstractButton::clicked, this, [this] { Answer(false); });
    connect(closeButton_, &QAbstractButton::clicked, this, [this] { Answer(false); });

    QString kind = tr("信息");
    int icon = 132;
    switch (type & 0xF0) {
    case kMbIconError:
        kind = tr("错误");
        icon = 131;
        break;
    case kMbIconWarning:
        kind = tr("警告");
        icon = 129;
        break;
    case kMbIconQuestion:
        kind = tr("问题");
        icon = 130;
        break;
    default:
        break;
    }
    kindIcon_->ReplaceIcon(icon);
    // The caption and lines_ must both be final before Layout() below, which takes its widths from
    // them.
    captionLabel_->setText(title.isEmpty() ? kind : title);
    setWindowTitle(captionLabel_->text());
    lines_ = WrappedLines(text, textLabel_->font(), kMaxLineWidth);
    textLabel_->setText(lines_.join(QLatin1Char('\n')));
    textLabel_->setAccessibleName(text);
    Layout();
    firstButton_->setFocus();
}

void MessageBoxDlg::Layout()
{
    const QFontMetrics metrics(textLabel_->font());
    int w = 0, h = 0;
    for (const QString& line : lines_) {
        const int width = metrics.horizontalAdvance(line);
        // The extra 10 pixels also serve as slack: after a line of 100, w is 110, so a following
        // line of 105 leaves it alone. The label then gets 120 and the box at least 170, raised to
        // the minimum of 180.
        if (width > w) w = width + 10;
        h += metrics.height() + 1;
    }
    const int textWidth = w + 10, textHeight = h + 2;
    // Wide enough for the caption too (the product's name was cut at 120 pixels).
    const int captionWidth = QFontMetrics(captionLabel_->font()).horizontalAdvance(captionLabel_->text()) + 8;
    const int width = std::max({w + 60, 180, captionWidth + 40});
    const int height = h + 102;
    resize(width, height);  // placed when shown (SkinDialog)
    kindIcon_->setGeometry(4, (height - 32) / 2, 32, 32);
    textLabel_->setGeometry(36, (height - textHeight) / 2, textWidth, textHeight);
    closeButton_->setGeometry(width - 32, 5, 18, 18);
    captionLabel_->setGeometry(4, 5, std::max(120, width - 40), 16);
    // isHidden() reflects the constructor's setVisible() call. isVisible() would be false for
    // either kind of box here, since the dialog itself is not on screen yet.
    if ((type_ & 0x0F) == kMbOk || secondButton_->isHidden()) {
        firstButton_->setGeometry(width / 2 - 35, height - 40, 70, 20);
    } else {
        // The pair sits around the middle with 4 pixels between: at a width of 180 the buttons
        // cover 18 to 88 and 92 to 162.
        firstButton_->setGeometry(width / 2 - 72, height - 40, 70, 20);
        secondButton_->setGeometry(width / 2 + 2, height - 40, 70, 20);
    }
}

void MessageBoxDlg::Answer(bool first)
{
    const bool yesNo = (type_ & kMbYesNo) != 0;
    if (first) {
        // Stored before accept() or reject() lets exec() return, as ShowMessage reads only result_
        // and not the dialog's own return code.
        result_ = yesNo ? kIdYes : kIdOk;
        accept();
    } else {
        result_ = yesNo ? kIdNo : kIdCancel;
        reject();
    }
}

void MessageBoxDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter answers the button with the focus; the first one when neither has it.
        Answer(!secondButton_->hasFocus());
        return;
    case Qt::Key_Escape:
        // Goes through Answer so that a yes/no box gives 7; rejecting directly would leave the
        // initial 2.
        Answer(false);
        return;
    default:
        SkinDialog::keyPressEvent(event);
    }
}

void MessageBoxDlg::closeEvent(QCloseEvent* event)
{
    // Ended some other way (the window manager): the answer stays Cancel.
    result_ = kIdCancel;
    SkinDialog::closeEvent(event);
}

int ShowMessage(const QString& text, const QString& title, uint32_t type, QWidget* parent)
{
    MessageBoxDlg box(text, title, type, parent);
    box.exec();
    return box.Result();
}

int ShowMessage(const std::string& text, const std::string& title, uint32_t type, QWidget* parent)
{
    return ShowMessage(QString::fromStdString(text), QString::fromStdString(title), type, parent);
}

}  // namespace quarn
