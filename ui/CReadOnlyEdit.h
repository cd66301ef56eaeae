#pragma once

// A read-only field (the output folder) with a background colour of its own.

#include <QColor>
#include <QLineEdit>

namespace quarn {

class CReadOnlyEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CReadOnlyEdit(QWidget* parent = nullptr);

    void SetBackColour(const QColor& colour);
    void SetTextColour(const QColor& colour);
    QColor BackColour() const { return backColour_; }

private:
    void ApplyColours();

    QColor textColour_{0, 0, 0};
    QColor backColour_;
};

}  // namespace quarn
