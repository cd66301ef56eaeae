#pragma once

// A single-line field drawn by the program: its own caret (blinking every 500 ms), selection
// by mouse, Shift+arrows and double click, word moves with Ctrl+arrows, the clipboard, and a
// set of characters it accepts (digits, point and minus by default); typed, pasted or input-
// method text keeps only those. At most 511 characters. Every insertion or deletion reports
// changed() (queued, like a posted notification), every key it handles keyHandled().

#include <QString>
#include <QTimer>
#include <QVector>
#include <QWidget>

namespace quarn {

class SkEdit : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxLength = 511;
    static inline const QString kDigitsPointMinus = QStringLiteral("0123456789.-");

    explicit SkEdit(QWidget* parent = nullptr);

    // The characters the field takes; empty: every printable character.
    void SetAccepted(const QString& characters);
    // The most characters the field holds (kMaxLength at most); typing past it does nothing.
    void SetLimit(int characters);
    void SetEditText(const QString& text);
    QString GetEditText() const { return text_; }
    // Copies the text into buffer when it is shorter than size (as the field's owners read it).
    bool GetEditText(char* buffer, int size) const;

    int Caret() const { return caret_; }
    int SelectionStart() const { return std::min(anchor_, selEnd_); }
    int SelectionEnd() const { return std::max(anchor_, selEnd_); }
    bool CaretVisible() const { return caretVisible_; }
    // x of each character boundary: 3, then each character's width added.
    const QVector<int>& Boundaries() const { return charX_; }

Q_SIGNALS:
    void changed();
    void keyHandled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void changeEvent(QEvent* event) override;

private:
    QString Filter(const QString& text) const;
    void Measure();
    int BoundaryAt(int x) const;
    void InsertText(const QString& s);
    void DeleteSelection();
    void DeleteChars(int n);
    void Collapse(int at);
    void NotifyChange();
    int WordBoundary(int from, int direction) const;
    void ShowCaret();

    QString text_;
    QString accepted_;
    int anchor_ = 0, selEnd_ = 0;
    int limit_ = kMaxLength;
    int caret_ = 0;
    QVector<int> charX_{3};
    bool caretVisible_ = false;
    bool selecting_ = false;
    int lastHit_ = 0;
    QTimer blink_;
    QColor caretColour_, disabledTextColour_, textColour_;
};

}  // namespace quarn
