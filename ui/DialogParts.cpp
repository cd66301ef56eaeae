/*
 * Factory functions that give dialog parts a common look. The buttons all pass through Skinned,
 * which sets the shared number, colours and place; each maker then adds its pictures and caption
 * and overrides what differs. Every part is created with the given parent, which owns and deletes
 * it, so callers hold plain pointers.
 */
#include "ui/DialogParts.h"

#include <QCoreApplication>
#include <QPainter>

#include "ui/CButtonST.h"
#include "ui/SkStatic.h"

namespace quarn {

namespace {

// A dark line directly above a white one reads as a groove. It paints rows 0 and 1 and therefore
// needs a height of 2.
class EtchedLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QColor(160, 166, 176));
        painter.drawLine(0, 0, width() - 1, 0);
        painter.setPen(QColor(255, 255, 255));
        painter.drawLine(0, 1, width() - 1, 1);
    }
};

// Base settings for a button just created, returned so that calls can be chained. Makers with
// other colours must set them afterwards, or these would replace them.
CButtonST* Skinned(CButtonST* button, int number, const QRect& place)
{
    button->setObjectName(QString::number(number));
    button->UseParentBackground();
    button->SetHoverFrame(false);
    button->SetStateColor(CButtonST::TextNormal, QColor(40, 40, 40));
    button->SetStateColor(CButtonST::TextFocus, QColor(40, 40, 40));
    button->SetStateColor(CButtonST::TextHover, QColor(49, 66, 97));
    button->setGeometry(place);
    return button;
}

}  // namespace

SkStatic* MakeLabel(QWidget* parent, int number, const QString& text, const QRect& place, bool bold)
{
    auto* label = new SkStatic(parent);
    label->setObjectName(QString::number(number));
    label->SetBold(bold);
    label->setText(text);
    label->setGeometry(place);
    return label;
}

CButtonST* MakeAnswerButton(QWidget* parent, int number, const QString& text, bool ok, const QRect& place)
{
    auto* button = Skinned(new CButtonST(parent), number, place);
    button->setText(text);
    // The picture for the hovered state comes first, the normal one second, as in MakeImageButton.
    button->SetIconPair(ok ? 211 : 213, ok ? 210 : 212);
    button->SetImageLayout(CButtonST::ImageLeft);
    return button;
}

CButtonST* MakeOkButton(QWidget* parent, int number, const QRect& place)
{
    // A free function has no tr(), so the context is named here; the translation files must use
    // the same one. With no translation installed, the source text itself is shown.
    return MakeAnswerButton(parent, number, QCoreApplication::translate("DialogParts", "确定"), true, place);
}

CButtonST* MakeCancelButton(QWidget* parent, int number, const QRect& place)
{
    return MakeAnswerButton(parent, number, QCoreApplication::translate("DialogParts", "取消"), false, place);
}

CButtonST* MakeCloseButton(QWidget* parent, int number, const QRect& place)
{
    auto* close = MakeImageButton(parent, number, 149, 150, place, "Close");
    close->SetStateColor(CButtonST::TextNormal, QColor(49, 66, 97));
    close->SetStateColor(CButtonST::TextFocus, QColor(49, 66, 97));
    close->SetStateColor(CButtonST::TextHover, QColor(20, 20, 20));
    close->SetStateColor(CButtonST::BackHover, QColor(49, 66, 97));
    // Neither Tab nor a click moves the focus here, so the field being edited keeps it.
    close->setFocusPolicy(Qt::NoFocus);
    return close;
}

CButtonST* MakeImageButton(QWidget* parent, int number, int hover, int normal, const QRect& place, const QString& tip)
{
    auto* button = Skinned(new CButtonST(parent), number, place);
    button->SetIconPair(hover, normal);
    button->SetImageLayout(CButtonST::ImageAbove);
    if (!tip.isEmpty()) button->SetTipText(tip);
    return button;
}

CButtonST* MakeCheckBox(QWidget* parent, int number, const QString& text, const QRect& place)
{
    auto* box = Skinned(new CButtonST(parent, true), number, place);
    box->setText(text);
    box->SetIconPair(157, 158);
    box->SetImageLayout(CButtonST::ImageLeft);
    // Same as the normal text colour, so the caption does not change under the mouse as a button's
    // does.
    box->SetStateColor(CButtonST::TextHover, QColor(40, 40, 40));
    return box;
}

QWidget* MakeEtchedLine(QWidget* parent, const QRect& place)
{
    auto* line = new EtchedLine(parent);
    // The height in place is ignored: the two drawn rows need exactly 2 pixels.
    line->setGeometry(place.x(), place.y(), place.width(), 2);
    return line;
}

QString IntegerPrompt()
{
    return "Please enter an integer.";
}

QString IntegerRangePrompt(int low, int high)
{
    // Bounds of 1 and 99 give "between 1 and 99"; low must be passed first, as the lowest
    // placeholder is filled first.
    return QString("Please enter an integer between %1 and %2.").arg(low).arg(high);
}

}  // namespace quarn
