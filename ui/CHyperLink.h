#pragma once

// A label that is a link: link colours (not yet opened, opened, under the mouse), underlined
// under the mouse (or always, or never), the hand cursor, its target as tooltip, and a click
// that opens the target with the user's default program. A failed open beeps and says why.

#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace quarn {

// Opens a web address or a mail address (written with or without a scheme) with the user's
// default program, never through a shell. Returns above 32 on success, else a reason code of
// the error texts (2 a file that is not there, 31 nothing to open it with).
int OpenLink(const QString& target);
// What the user is told, in the interface's language, when opening target failed with code.
QString OpenLinkError(int code, const QString& target);
// The address OpenLink hands to the desktop: "mailto:" for a mail address, "https://" for a
// host name, a file URL for a local path.
QString LinkUrl(const QString& target);

class CHyperLink : public QWidget {
    Q_OBJECT

public:
    explicit CHyperLink(QWidget* parent = nullptr, Qt::Alignment alignment = Qt::AlignLeft);

    void setText(const QString& text);
    QString text() const { return text_; }
    void SetLinkTarget(const QString& target);
    QString LinkTarget() const { return target_; }
    // -1 underlined under the mouse, 0 never, 1 always.
    void SetUnderlineMode(int mode);
    void SetVisited(bool visited);
    bool Visited() const { return visited_; }
    bool Over() const { return over_; }
    QColor CurrentColour() const;

    QColor linkColour{0, 0, 238};
    QColor visitedColour{85, 26, 139};
    QColor hoverColour{255, 0, 0};
    bool adjustToFit = true;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fit();
    void CheckLeft();
    void Open();

    QString text_;
    QString target_;
    Qt::Alignment alignment_;
    int underlineMode_ = -1;
    bool over_ = false;
    bool visited_ = false;
    QTimer hoverTimer_;
};

}  // namespace quarn
