#pragma once

// The pieces every skinned dialog is built from, made the same way everywhere: captions and
// labels, the OK and Cancel buttons with their marks, check boxes with the tick pair, the
// etched separator, the close button of the title strip. Each carries its number as its
// object name, so windows and tests find it by number.

#include <QRect>
#include <QString>
#include <QWidget>

namespace quarn {

class CButtonST;
class SkStatic;

SkStatic* MakeLabel(QWidget* parent, int number, const QString& text, const QRect& place, bool bold = false);
// An answer button: its caption beside the OK mark (211/210) or the Cancel mark (213/212).
CButtonST* MakeAnswerButton(QWidget* parent, int number, const QString& text, bool ok, const QRect& place = {});
// OK ("确定") and Cancel ("取消").
CButtonST* MakeOkButton(QWidget* parent, int number, const QRect& place);
CButtonST* MakeCancelButton(QWidget* parent, int number, const QRect& place);
// The close button of a title strip (marks 149/150, the message box's colours), not in the
// keyboard's tab order.
CButtonST* MakeCloseButton(QWidget* parent, int number, const QRect& place = {});
// A picture button over the window's picture (pair by number, no frame).
CButtonST* MakeImageButton(QWidget* parent, int number, int hover, int normal, const QRect& place,
                           const QString& tip = QString());
// A check box with the tick pair 157/158 and its caption.
CButtonST* MakeCheckBox(QWidget* parent, int number, const QString& text, const QRect& place);
// The one-pixel etched line between a dialog's fields and its buttons.
QWidget* MakeEtchedLine(QWidget* parent, const QRect& place);

// The prompts a dialog shows for a field that is not a whole number or not within its range
// (the field then gets the focus and the dialog stays open).
QString IntegerPrompt();
QString IntegerRangePrompt(int low, int high);

}  // namespace quarn
