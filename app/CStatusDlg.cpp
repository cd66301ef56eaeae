/*
 * Lays out a frameless tool window from one table of numbered labels and draws a skin picture
 * behind them. The constructor turns each table row into a child label, and SetLine and Line later
 * look the label up by its number written as an object name, so the table's numbers are the
 * contract with whoever writes the lines. The texts live in the labels alone. Closing hides the
 * window and keeps the object, so lines can still be written while it is out of sight.
 */
#include "app/CStatusDlg.h"

#include <QPainter>

#include "ui/CButtonST.h"
#include "ui/DialogParts.h"
#include "ui/SkStatic.h"
#include "ui/SkinResources.h"

namespace quarn {

namespace {

struct Field {
    int number;
    // Kept untranslated here, because tr() looks it up when the window is built. An empty text
    // marks a value line, which gets an elide width.
    const char* text;
    QRect place;
    bool bold;
};

// The template's texts of the value fields never show: they start empty.
constexpr Field kFields[] = {
    {1110, QT_TRANSLATE_NOOP("quarn::CStatusDlg", "DVD电影"), QRect(10, 30, 120, 15), true},  {1159, "", QRect(70, 30, 175, 15), false},
    {1113, QT_TRANSLATE_NOOP("quarn::CStatusDlg", "区域:"), QRect(15, 50, 55, 15), false},    {1114, "", QRect(70, 50, 175, 15), false},
    {1115, QT_TRANSLATE_NOOP("quarn::CStatusDlg", "位置:"), QRect(15, 70, 55, 15), false},    {1116, "", QRect(70, 70, 175, 15), false},
    {1099, QT_TRANSLATE_NOOP("quarn::CStatusDlg", "视频:"), QRect(15, 90, 55, 15), false},    {1102, "", QRect(70, 90, 175, 15), false},
    {1100, QT_TRANSLATE_NOOP("quarn::CStatusDlg", "音轨:"), QRect(15, 110, 55, 15), false},   {1103, "", QRect(70, 110, 175, 15), false},
    {1101, QT_TRANSLATE_NOOP("quarn::CStatusDlg", "字幕:"), QRect(15, 130, 55, 15), false},   {1104, "", QRect(70, 130, 175, 15), false},
    {1111, QT_TRANSLATE_NOOP("quarn::CStatusDlg", "输出"), QRect(10, 150, 220, 15), true},    {1105, "", QRect(15, 170, 225, 15), false},
    {1106, "", QRect(15, 190, 225, 15), false},       {1107, "", QRect(15, 210, 225, 15), false},
    {1108, "", QRect(15, 230, 225, 15), false},       {1109, QT_TRANSLATE_NOOP("quarn::CStatusDlg", "转换状态"), QRect(10, 250, 120, 15), true},
    {1088, QT_TRANSLATE_NOOP("quarn::CStatusDlg", "转换:"), QRect(15, 270, 65, 15), false},   {1094, "", QRect(80, 270, 175, 15), false},
    {1087, QT_TRANSLATE_NOOP("quarn::CStatusDlg", "已完成:"), QRect(15, 290, 65, 15), false}, {1093, "", QRect(80, 290, 175, 15), false},
    {1158, "", QRect(15, 310, 230, 15), false},
};

}  // namespace

CStatusDlg::CStatusDlg(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), background_(SkinPixmap(208))
{
    setObjectName("103");
    setWindowTitle("Status");
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Must come before the loop, which takes width() for the elide widths: a line starting at 70
    // gets 220 - 8 - 70 = 142 pixels, although its rectangle is 175 wide.
    resize(220, 340);
    for (const Field& f : kFields) {
        SkStatic* label = MakeLabel(this, f.number, tr(f.text), f.place, f.bold);
        // What the program writes into a line may be longer than the window is wide: it ends
        // in "…" a few pixels inside the edge rather than at it.
        if (*f.text == '\0') label->SetElideWidth(width() - 8 - f.place.left());
    }
    auto* close = MakeCloseButton(this, 1112, QRect(187, 1, 20, 20));
    connect(close, &QAbstractButton::clicked, this, [this] {
        // Hidden first, so that a receiver of closed() already finds the window invisible.
        hide();
        Q_EMIT closed();
    });
}

void CStatusDlg::SetLine(int number, const QString& text)
{
    // A number without a label is ignored, and Line() answers an empty string for it.
    if (auto* label = findChild<SkStatic*>(QString::number(number))) label->setText(text);
}

QString CStatusDlg::Line(int number) const
{
    const auto* label = findChild<SkStatic*>(QString::number(number));
    return label ? label->text() : QString();
}

void CStatusDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Stretched to the window whatever the picture's own size.
    if (!background_.isNull()) painter.drawPixmap(QRectF(rect()), background_, QRectF(background_.rect()));
}

}  // namespace quarn
