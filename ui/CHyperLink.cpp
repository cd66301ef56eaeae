/*
 * Turns a link text into a URL, opens it through the desktop, and shows it as a label that reacts
 * to mouse and keyboard. A click or key leads to Open(), which calls OpenLink() and reads its
 * number: above 32 the link counts as visited, otherwise OpenLinkError() words the message.
 * Hovering starts with the enter event and ends by polling the pointer, not by a leave event. Text
 * and target stand in for each other while one of them is empty.
 */
#include "ui/CHyperLink.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "base/Edition.h"
#include "ui/MessageBoxDlg.h"
#include "ui/SkinResources.h"

namespace quarn {

QString LinkUrl(const QString& target)
{
    const QString t = target.trimmed();
    // The order of these tests matters: a full URL or a file path may contain an @ and must be
    // recognised before the test that makes a mail address of it. Whatever matches nothing is
    // taken for a web address.
    if (t.contains(QLatin1String("://")) || t.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) return t;
    if (t.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(t).toString();
    if (t.contains(QLatin1Char('@'))) return QStringLiteral("mailto:") + t;
    return QStringLiteral("https://") + t;
}

namespace {

// Whether the desktop has a program for the link's kind. The desktop's opener (xdg-open) is
// started and reported as a success whatever it then finds, so without a browser a link would
// pass for opened. Asked of the desktop's associations when it can answer (xdg-mime); a browser
// named in $BROWSER counts.
bool DesktopCanOpen(const QUrl& url)
{
    if (url.isLocalFile() || !qEnvironmentVariableIsEmpty("BROWSER")) return true;
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) return true;  // nothing to ask: the desktop services decide
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/") + url.scheme()});
    // The calling thread waits here, for up to 3 seconds. A query that hangs is killed and waited
    // for, so the QProcess is not destroyed while running, and no answer counts as yes.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return true;
    }
    // Only a query that succeeds and prints nothing means that there is no program. A failing
    // query says nothing either way and lets the attempt go ahead.
    return process.exitCode() != 0 || !process.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

int OpenLink(const QString& target)
{
    const QString address = LinkUrl(target);
    const QUrl url(address, QUrl::StrictMode);
    // 2 stands for a target that is malformed or a local file that does not exist, 31 for no
    // program or a refused opening, and 33 for success.
    if (!url.isValid() || url.scheme().isEmpty()) return 2;
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return 2;
    if (!DesktopCanOpen(url)) return 31;
    return QDesktopServices::openUrl(url) ? 33 : 31;
}

QString OpenLinkError(int code, const QString& target)
{
    const QString address = LinkUrl(target);
    if (code == 2) return QCoreApplication::translate("CHyperLink", "无法打开链接:\n\n找不到 %1").arg(address);
    return QCoreApplication::translate("CHyperLink", "无法打开链接:\n\n这台电脑上没有程序能打开 %1").arg(address);
}

CHyperLink::CHyperLink(QWidget* parent, Qt::Alignment alignment) : QWidget(parent), alignment_(alignment)
{
    setFont(SkinFont());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    hoverTimer_.setInterval(100);
    connect(&hoverTimer_, &QTimer::timeout, this, [this] { CheckLeft(); });
}

void CHyperLink::setText(const QString& text)
{
    text_ = text;
    // The first text set also becomes the target if there is none yet; later texts leave the
    // target alone.
    if (target_.isEmpty()) target_ = text;
    setToolTip(target_);
    setAccessibleName(text_);
    Fit();
    update();
}

void CHyperLink::SetLinkTarget(const QString& target)
{
    target_ = target;
    if (text_.isEmpty()) text_ = target;
    setToolTip(target_);
    setAccessibleDescription(target_);
    Fit();
    update();
}

void CHyperLink::SetUnderlineMode(int mode)
{
    underlineMode_ = mode;
    update();
}

void CHyperLink::SetVisited(bool visited)
{
    visited_ = visited;
    update();
}

QColor CHyperLink::CurrentColour() const
{
    // Hover wins over visited, so a visited link still responds to the mouse.
    return over_ ? hoverColour : visited_ ? visitedColour : linkColour;
}

// The window shrinks to its text (measured underlined), keeping its left edge, its right edge
// or its middle as it is aligned.
void CHyperLink::Fit()
{
    if (!adjustToFit || text_.isEmpty()) return;
    QFont underlined = font();
    underlined.setUnderline(true);
    const QFontMetrics metrics(underlined);
    const int textWidth = metrics.horizontalAdvance(text_) + 1;
    const int textHeight = metrics.height();
    QRect r = geometry();
    r.setHeight(textHeight);
    if (alignment_ & Qt::AlignHCenter) {
        const int centre = r.center().x();
        // A middle at 100 and a text width of 41 give a left edge at 80 and a last column at 120,
        // so the middle stays at 100.
        r.setLeft(centre - textWidth / 2);
        r.setWidth(textWidth);
    } else if (alignment_ & Qt::AlignRight) {
        // Read before setWidth(), which keeps the left edge and so moves the right one.
        const int right = r.right();
        r.setWidth(textWidth);
        r.moveRight(right);
    } else {
        r.setWidth(textWidth);
    }
    setGeometry(r);
}

void CHyperLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont f = font();
    // Mode 1 underlines at all times and -1 only under the mouse; any other value gives no
    // underline.
    f.setUnderline(underlineMode_ == 1 || (underlineMode_ == -1 && over_));
    painter.setFont(f);
    painter.setPen(CurrentColour());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
    if (hasFocus()) {
        painter.setPen(QPen(CurrentColour(), 1, Qt::DotLine));
        // A one pixel outline covers one column and one row more than its rectangle, so the
        // rectangle is made smaller to keep the right and bottom lines visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CHyperLink::enterEvent(QEnterEvent* event)
{
    if (!over_) {
        over_ = true;
        update();
        hoverTimer_.start();
    }
    QWidget::enterEvent(event);
}

void CHyperLink::CheckLeft()
{
    // Runs every 100 ms while the link is lit and compares the real pointer position with the
    // window; the timer stops once the pointer is outside.
    if (rect().contains(mapFromGlobal(QCursor::pos()))) return;
    over_ = false;
    hoverTimer_.stop();
    update();
}

void CHyperLink::Open()
{
    over_ = false;
    const int result = OpenLink(target_);
    // Set from this attempt alone, so a failure also takes the visited colour from a link that
    // opened earlier.
    visited_ = result > 32;
    update();
    if (!visited_) {
        QApplication::beep();
        ShowMessage(OpenLinkError(result, LinkTarget()), Utf8(CurrentEdition().productName), kMbIconWarning, window());
    }
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting the button go outside the link cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Open();
}

void CHyperLink::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Open();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quarn
