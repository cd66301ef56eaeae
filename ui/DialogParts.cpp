#include "ui/DialogParts.h"

#include <QPainter>

#include "ui/CButtonST.h"
#include "ui/SkStatic.h"

namespace quarn {

namespace {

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

CButtonST* AnswerButton(QWidget* parent, int number, const QRect& place, const char* text, int hover, int normal)
{
    auto* button = Skinned(new CButtonST(parent), number, place);
    button->setText(QString::fromUtf8(text));
    button->SetIconPair(hover, normal);
    button->SetImageLayout(CButtonST::ImageLeft);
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

CButtonST* MakeOkButton(QWidget* parent, int number, const QRect& place)
{
    return AnswerButton(parent, number, place, "确定", 211, 210);
}

CButtonST* MakeCancelButton(QWidget* parent, int number, const QRect& place)
{
    return AnswerButton(parent, number, place, "取消", 213, 212);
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
    box->SetStateColor(CButtonST::TextHover, QColor(40, 40, 40));
    return box;
}

QWidget* MakeEtchedLine(QWidget* parent, const QRect& place)
{
    auto* line = new EtchedLine(parent);
    line->setGeometry(place.x(), place.y(), place.width(), 2);
    return line;
}

QString IntegerPrompt()
{
    return "Please enter an integer.";
}

QString IntegerRangePrompt(int low, int high)
{
    return QString("Please enter an integer between %1 and %2.").arg(low).arg(high);
}

}  // namespace quarn
