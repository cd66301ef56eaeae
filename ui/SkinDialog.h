#pragma once

// The common frame of the secondary dialogs: borderless, the dialog background picture
// stretched over the whole dialog, the header picture over its top, a one-pixel two-coloured
// frame; the dialog is moved by dragging any point of its surface, and its close control ends
// it as Escape does.

#include <functional>

#include <QDialog>
#include <QPixmap>

#include "ui/WindowDrag.h"
#include <QPoint>

class QPainter;

namespace quarn {

// Paints the frame of a dialog of size into painter: background 176, header 175, the frame.
void PaintDialogBackground(QPainter& painter, const QSize& size);

// Dialog units of a template whose font is font, in pixels.
QSize DialogUnitsToPixels(const QSize& units, const QFont& font);
// The font the dialog templates are laid out in: 8 points, Tahoma's metrics where it exists.
QFont TemplateFont();

class SkinDialog : public QDialog {
    Q_OBJECT

public:
    explicit SkinDialog(QWidget* parent = nullptr);

    // Ends the dialog as Escape does (reject).
    void CloseDialog();
    // A picture of its own stretched over the whole dialog instead of the common frame.
    void SetBackgroundPicture(int number);
    // What Enter does: the dialog's OK steps (unset: nothing beyond Qt's own handling).
    void SetEnterAction(std::function<void()> action) { enterAction_ = std::move(action); }

protected:
    void setVisible(bool visible) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Centres it on its window (or the screen) unless the user moved it.
    void Place();

    std::function<void()> enterAction_;
    QPixmap background_;
    WindowDrag drag_;
};

}  // namespace quarn
