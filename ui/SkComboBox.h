#pragma once

// A drop-down list drawn from the skin: a face stretched to its width with the arrow at its
// right end and the chosen item's text, and a list of its own (ComboWindow). The arrows choose
// the previous or next item (wrapping) while closed and move the highlight while open; Enter
// opens the list or takes the highlighted item; Escape closes it. Each choice is reported with
// selectionChanged() posted before the selection changes, so a handler reads the new one.

#include <QColor>
#include <QStringList>
#include <QWidget>

#include "ui/ComboWindow.h"

namespace quarn {

class SkComboBox : public QWidget {
    Q_OBJECT

public:
    explicit SkComboBox(QWidget* parent = nullptr);
    ~SkComboBox() override;

    int AddString(const QString& text);
    void ResetContent();
    int Count() const { return static_cast<int>(items_.size()); }
    QString GetLBText(int index) const { return items_.value(index); }
    int GetCurSel() const { return current_; }
    void SetCurSel(int index);
    // The tallest the list opens before it scrolls (the template's drop-down height).
    void SetDropHeight(int height) { dropHeight_ = height; }
    int DropHeight() const { return dropHeight_; }

    // Reports index as chosen (posted), then selects it.
    void SelectAndNotify(int index);
    ComboWindow& List() { return list_; }
    bool ListShown() const { return list_.Shown(); }

    // The list's keys while it is open (the list window passes them on).
    void ListKey(int key);

    QColor frameColour1, frameColour2, hoverTextColour, textColour;
    QPixmap face, scrollTile, arrow, listTile;

Q_SIGNALS:
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList items_;
    int current_ = -1;
    int dropHeight_ = 200;
    ComboWindow list_;
};

}  // namespace quarn
