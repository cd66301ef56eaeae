/*
 * Edits one line of text held in text_, with caret_ as the insertion index and anchor_ and selEnd_
 * as the two ends of the selection, equal when nothing is selected. Typed, pasted and input-method
 * text passes Filter and then InsertText; deletions go through DeleteSelection or DeleteChars.
 * Each of these calls Measure after altering the text, because painting, hit testing and the caret
 * index charX_, which must hold one more entry than text_ has characters. The blink timer runs
 * only once ShowCaret has started it in a focused field.
 */
#include "ui/SkEdit.h"

#include <algorithm>
#include <cstring>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/SkinResources.h"

namespace quarn {

SkEdit::SkEdit(QWidget* parent) : QWidget(parent), accepted_(kDigitsPointMinus)
{
    setFont(SkinFont());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
    const EditDefaults& defaults = Skin().editDefaults;
    caretColour_ = defaults.caret;
    disabledTextColour_ = defaults.disabledText;
    textColour_ = defaults.text;
    blink_.setInterval(500);
    connect(&blink_, &QTimer::timeout, this, [this] {
        caretVisible_ = !caretVisible_;
        update();
    });
}

void SkEdit::SetAccepted(const QString& characters)
{
    accepted_ = characters;
}

QString SkEdit::Filter(const QString& text) const
{
    QString kept;
    for (const QChar c : text) {
        // With the default set "1,250.5 kg" becomes "1250.5". With an empty set isPrint() still
        // drops line breaks, so a pasted block stays on one line.
        if (accepted_.isEmpty() ? c.isPrint() : accepted_.contains(c)) kept += c;
    }
    return kept;
}

void SkEdit::SetEditText(const QString& text)
{
    // Text set by the program is not filtered and sends no changed(), so an owner can fill the
    // field from its own handler without starting a loop.
    text_ = text.left(kMaxLength);
    // The caret keeps its place where the new text is long enough; otherwise it moves to the end,
    // as charX_ has no entry beyond that.
    caret_ = std::min<int>(caret_, static_cast<int>(text_.size()));
    anchor_ = selEnd_ = caret_;
    Measure();
    setAccessibleName(text_);
    update();
}

bool SkEdit::GetEditText(char* buffer, int size) const
{
    const QByteArray bytes = text_.toUtf8();
    // The size counts UTF-8 bytes and must leave room for the terminating zero: "-12.5" has 5
    // bytes and needs a buffer of 6. On failure the buffer is left untouched.
    if (!buffer || bytes.size() >= size) return false;
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
    return true;
}

void SkEdit::Measure()
{
    const QFontMetrics metrics(font());
    charX_.resize(text_.size() + 1);
    charX_[0] = 3;
    // Each entry is the left edge of a character and the last one is the end of the text. Two
    // characters 6 pixels wide give 3, 9, 15. Must be repeated after a change of text or font.
    for (int i = 0; i < text_.size(); ++i) charX_[i + 1] = charX_[i] + metrics.horizontalAdvance(text_.at(i));
}

int SkEdit::BoundaryAt(int x) const
{
    if (x < charX_[0]) return 0;
    for (int i = 1; i < charX_.size(); ++i) {
        // The ranges join without gaps, each shifted 4 pixels left of its boundary. With
        // boundaries 3, 9, 15 an x of 7 lies between 5 and 11 and gives 2; anything past 11 falls
        // through to the end of the text.
        if (charX_[i - 1] - 4 < x && x <= charX_[i] - 4) return i;
    }
    return static_cast<int>(text_.size());
}

void SkEdit::Collapse(int at)
{
    // Clamped against the current text, so callers that shorten text_ must do so before
    // collapsing.
    caret_ = std::clamp(at, 0, static_cast<int>(text_.size()));
    anchor_ = selEnd_ = caret_;
}

void SkEdit::NotifyChange()
{
    setAccessibleName(text_);
    // Queued, so handlers run after the edit is complete and see text, caret and boundaries that
    // agree.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT changed(); }, Qt::QueuedConnection);
}

void SkEdit::DeleteSelection()
{
    // Both ends are copied first because Collapse overwrites them. No change is reported here; the
    // callers do that, so replacing a selection sends one changed() rather than two.
    const int from = SelectionStart(), to = SelectionEnd();
    if (from == to) return;
    text_.remove(from, to - from);
    Collapse(from);
    Measure();
}

void SkEdit::SetLimit(int characters)
{
    // Applies to later insertions only; text already in the field is not shortened.
    limit_ = std::clamp(characters, 1, kMaxLength);
}

void SkEdit::InsertText(const QString& s)
{
    DeleteSelection();
    // The selection is removed first so that its characters make room. An insertion is taken whole
    // or not at all: with a limit of 5 and 2 characters left, 3 more fit (5 < 6) but 4 do not (6 <
    // 6 fails), and the removed selection stays removed.
    if (text_.size() + s.size() < limit_ + 1) {
        text_.insert(caret_, s);
        Collapse(caret_ + static_cast<int>(s.size()));
        Measure();
    }
    NotifyChange();  // also when the text would have become too long
    ShowCaret();
    update();
}

void SkEdit::DeleteChars(int n)
{
    // Deletes forwards from the caret, which is why Backspace steps the caret back before calling
    // this.
    text_.remove(caret_, n);
    Collapse(caret_);
    Measure();
    ShowCaret();
    NotifyChange();
    update();
}

void SkEdit::ShowCaret()
{
    if (!hasFocus()) return;
    caretVisible_ = true;
    // Restarting the timer gives the caret a full 500 ms of being visible after each move or edit,
    // so it does not vanish while the user types.
    blink_.start();
}

// The next place a word starts (forwards) or the place the current one starts (backwards):
// words are separated by points, minus signs, slashes and spaces.
int SkEdit::WordBoundary(int from, int direction) const
{
    // In "10.25-3" a forward move from 0 passes "10" and the point and stops at 3. A backward move
    // from 6 passes the minus sign and then "25", also stopping at 3.
    auto separator = [&](int i) {
        const QChar c = text_.at(i);
        return c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('/') || c.isSpace();
    };
    const int length = static_cast<int>(text_.size());
    int i = from;
    if (direction > 0) {
        while (i < length && !separator(i)) ++i;
        while (i < length && separator(i)) ++i;
    } else {
        while (i > 0 && separator(i - 1)) --i;
        while (i > 0 && !separator(i - 1)) --i;
    }
    return i;
}

void SkEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const EditDefaults& defaults = Skin().editDefaults;
    DrawSkinFace(painter, defaults.face, width(), height());
    if (SelectionStart() != SelectionEnd() && !defaults.selectionTile.isNull()) {
        const QRect area(charX_[SelectionStart()], 3, charX_[SelectionEnd()] - charX_[SelectionStart()], height() - 6);
        painter.fillRect(area, QBrush(defaults.selectionTile));
    }
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int y = (height() - metrics.height()) / 2;
    painter.setClipRect(rect().adjusted(1, 1, -1, -1));
    if (isEnabled()) {
        // Selected characters in white on the selection tile, the rest in the text colour.
        painter.setPen(textColour_);
        painter.drawText(QPoint(3, y + metrics.ascent()), text_);
        if (SelectionStart() != SelectionEnd()) {
            // The whole string is drawn again under a narrower clip, so the white characters land
            // exactly on the first pass. Saving and restoring brings back the outer clip for the
            // caret.
            painter.save();
            painter.setClipRect(QRect(charX_[SelectionStart()], 0, charX_[SelectionEnd()] - charX_[SelectionStart()], height()));
            painter.setPen(Qt::white);
            painter.drawText(QPoint(3, y + metrics.ascent()), text_);
            painter.restore();
        }
    } else {
        // Falls back to grey when the skin's disabled colour is unset or equals the normal one, as
        // a disabled field would otherwise look enabled.
        painter.setPen(disabledTextColour_.isValid() && disabledTextColour_ != textColour_ ? disabledTextColour_
                                                                                         : QColor(140, 140, 140));
        painter.drawText(QPoint(3, y + metrics.ascent()), text_);
    }
    // The focus is tested as well because losing it to a popup leaves the timer and caretVisible_
    // running.
    if (caretVisible_ && hasFocus()) {
        painter.setPen(caretColour_);
        const int x = charX_[caret_];
        painter.drawLine(x, 3, x, height() - 4);
    }
}

void SkEdit::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    ShowCaret();
    update();
}

void SkEdit::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // A menu or a popup opened from the field keeps its state.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason) return;
    blink_.stop();
    caretVisible_ = false;
    // Only the selection is reset; caret_ stays, so the field resumes where it was when the focus
    // returns by keyboard.
    anchor_ = selEnd_ = 0;
    update();
}

void SkEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    Collapse(BoundaryAt(event->position().toPoint().x()));
    lastHit_ = caret_;
    selecting_ = true;
    ShowCaret();
    update();
}

void SkEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!selecting_) return;
    const int hit = BoundaryAt(event->position().toPoint().x());
    if (hit == lastHit_) return;
    lastHit_ = hit;
    // The press's place stays one end of the selection; the pointer moves the other and the caret.
    selEnd_ = hit;
    caret_ = hit;
    update();
}

void SkEdit::mouseReleaseEvent(QMouseEvent*)
{
    selecting_ = false;
}

void SkEdit::mouseDoubleClickEvent(QMouseEvent*)
{
    // Selects the whole text, not one word, and puts the caret at its end.
    anchor_ = 0;
    selEnd_ = caret_ = static_cast<int>(text_.size());
    update();
}

void SkEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int length = static_cast<int>(text_.size());
    auto moveTo = [&](int target) {
        target = std::clamp(target, 0, length);
        if (shift) {
            // A new selection starts at the caret. The anchor cannot be relied on while nothing is
            // selected, since losing the focus sets it to 0: with the caret at 4, Shift+Right must
            // select 4 to 5 and not 0 to 5.
            if (anchor_ == selEnd_) anchor_ = caret_;
            selEnd_ = caret_ = target;
        } else {
            Collapse(target);
        }
        ShowCaret();
        update();
    };
    // The standard shortcuts are matched before the plain keys, because on some platforms
    // Shift+Delete means Cut and the Delete branch would take it.
    if (event->matches(QKeySequence::Copy)) {
        if (SelectionStart() != SelectionEnd()) {
            QApplication::clipboard()->setText(text_.mid(SelectionStart(), SelectionEnd() - SelectionStart()));
        }
    } else if (event->matches(QKeySequence::Cut)) {
        if (SelectionStart() != SelectionEnd()) {
            QApplication::clipboard()->setText(text_.mid(SelectionStart(), SelectionEnd() - SelectionStart()));
            DeleteSelection();
            NotifyChange();
            update();
        }
    } else if (event->matches(QKeySequence::Paste)) {
        InsertText(Filter(QApplication::clipboard()->text()));
    } else if (event->matches(QKeySequence::SelectAll)) {
        anchor_ = 0;
        selEnd_ = caret_ = length;
        update();
    } else if (key == Qt::Key_Backspace) {
        if (SelectionStart() != SelectionEnd()) {
            DeleteSelection();
            NotifyChange();
            update();
        } else if (caret_ > 0) {
            --caret_;
            DeleteChars(1);
        }
    } else if (key == Qt::Key_Delete) {
        if (SelectionStart() != SelectionEnd()) {
            DeleteSelection();
            NotifyChange();
            update();
        } else if (caret_ < length) {
            DeleteChars(1);
        }
    } else if (key == Qt::Key_Left) {
        moveTo(control ? WordBoundary(caret_, -1) : caret_ - 1);
    } else if (key == Qt::Key_Right) {
        moveTo(control ? WordBoundary(caret_, 1) : caret_ + 1);
    } else if (key == Qt::Key_Home) {
        moveTo(0);
    } else if (key == Qt::Key_End) {
        moveTo(length);
    } else if (key == Qt::Key_Shift || key == Qt::Key_Control) {
        return;
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        QWidget::keyPressEvent(event);  // the dialog's OK and Cancel
        return;
    } else if (!control && !event->text().isEmpty()) {
        const QString kept = Filter(event->text());
        // Tested first because InsertText deletes the selection even for an empty string; a
        // refused key must not do that.
        if (!kept.isEmpty()) InsertText(kept);
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    // Sent at once, also for keys that altered nothing, while a changed() queued by the same key
    // arrives later.
    Q_EMIT keyHandled();
}

void SkEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Only committed text enters the field; text still being composed is not shown here.
    const QString kept = Filter(event->commitString());
    if (!kept.isEmpty()) InsertText(kept);
    event->accept();
}

QVariant SkEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImCursorRectangle:
        // Tells the input method where the caret is, so that its candidate window can open beside
        // it.
        return QRect(charX_[caret_], 3, 1, height() - 6);
    case Qt::ImCursorPosition:
        return caret_;
    case Qt::ImSurroundingText:
        return text_;
    case Qt::ImHints:
        return accepted_ == kDigitsPointMinus ? QVariant(int(Qt::ImhFormattedNumbersOnly)) : QVariant(int(Qt::ImhNone));
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void SkEdit::changeEvent(QEvent* event)
{
    // The boundaries depend on the font, so they are measured again before the next paint uses
    // them.
    if (event->type() == QEvent::FontChange) Measure();
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

}  // namespace quarn
