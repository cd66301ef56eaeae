#pragma once

// The status window docked at the main window's right edge: what is known of the open DVD,
// the output settings, and the running conversion. A passive display: the main window writes
// every line into it by number.

#include <QWidget>

#include "ui/SkinDialog.h"

namespace quarn {

class SkStatic;

class CStatusDlg : public QWidget {
    Q_OBJECT

public:
    explicit CStatusDlg(QWidget* owner);

    // The line with the given number (1102 … 1116, 1093, 1094, 1158, 1159).
    void SetLine(int number, const QString& text);
    QString Line(int number) const;

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap background_;
};

}  // namespace quarn
