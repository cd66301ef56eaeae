#pragma once

// A 32 × 32 picture drawn over the skin (the message box's kind icon).

#include <QPixmap>
#include <QWidget>

namespace quarn {

class SkIcon : public QWidget {
    Q_OBJECT

public:
    explicit SkIcon(QWidget* parent = nullptr);

    void ReplaceIcon(const QPixmap& icon);
    void ReplaceIcon(int pictureNumber);
    const QPixmap& Icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap icon_;
};

}  // namespace quarn
