/*
 * Keeps a list of strings and one chosen index, paints the closed field, and routes mouse and keys
 * either to itself or to its drop-down window. While the list is shown, keys other than Tab go to
 * ListKey, which moves the highlight or closes the list; while it is closed, they step the
 * selection directly. Choices made by keyboard pass through SelectAndNotify, whereas SetCurSel
 * changes the selection silently for the program's own use. An index of -1 means nothing is
 * chosen.
 */
#include "ui/SkComboBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/SkinResources.h"

namespace quarn {

SkComboBox::SkComboBox(QWidget* parent) : QWidget(parent), list_(*this)
{
    const ComboDefaults& defaults = Skin().comboDefaults;
    frameColour1 = defaults.frameLight;
    frameColour2 = defaults.frameDark;
    hoverTextColour = defaults.text;
    textColour = defaults.selectedText;
    face = defaults.face;
    scrollTile = defaults.listTile;
    arrow = defaults.arrow;
    listTile = defaults.itemTile;
    setFont(SkinFont());
    setFocusPolicy(Qt::StrongFocus);
}

SkComboBox::~SkComboBox()
{
    // Closed here, while the items and the rest of the combo still exist for the list that refers
    // back to it.
    list_.CloseList();
}

int SkComboBox::AddString(const QString& text)
{
    items_ << text;
    return Count() - 1;
}

void SkComboBox::ResetContent()
{
    items_.clear();
    current_ = -1;
    setAccessibleName(QString());
    update();
}

void SkComboBox::SetCurSel(int index)
{
    // An index out of range clears the selection. GetLBText(-1) then yields an empty string,
    // because QStringList::value() returns a default for a bad index.
    current_ = index >= 0 && index < Count() ? index : -1;
    setAccessibleName(GetLBText(current_));
    update();
}

void SkComboBox::SelectAndNotify(int index)
{
    // Posted first: the handler runs after the selection below and reads the new one.
    QMetaObject::invokeMethod(this, [this, index] { Q_EMIT selectionChanged(index); }, Qt::QueuedConnection);
    // Choosing the current item again skips the selection but has still posted the signal, so
    // handlers must expect repeats.
    if (index != current_) SetCurSel(index);
    update();
}

void SkComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    if (!face.isNull()) DrawSkinFace(painter, face, w, static_cast<int>(face.deviceIndependentSize().height()));
    if (!arrow.isNull()) {
        painter.setOpacity(isEnabled() ? 1.0 : 0.45);
        painter.drawPixmap(QPointF(w - arrow.deviceIndependentSize().width(), 0), arrow);
        painter.setOpacity(1.0);
    }
    if (current_ >= 0) {
        painter.setFont(font());
        // Keeps long text off the arrow: at a width of 120 both the clip and the text end after
        // pixel 101.
        painter.setClipRect(QRect(0, 0, w - 18, height()));
        painter.setPen(isEnabled() ? textColour : QColor(150, 150, 150));
        painter.drawText(QRect(3, 2, w - 21, height() - 2), Qt::AlignLeft | Qt::AlignTop, GetLBText(current_));
    }
    if (hasFocus()) {
        painter.setClipping(false);
        painter.setPen(QPen(QColor(49, 66, 97, 150), 1, Qt::DotLine));
        painter.drawRect(QRect(1, 1, w - 21, height() - 3));
    }
}

void SkComboBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    if (list_.Shown()) list_.CloseList();
    else list_.DropDown(event->globalPosition().toPoint());
}

void SkComboBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a quick pair as a double click; without this the list would not
    // toggle on it.
    mousePressEvent(event);
}

void SkComboBox::wheelEvent(QWheelEvent* event)
{
    event->accept();  // swallowed, as every other mouse message but the press
}

void SkComboBox::ListKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Read before the list closes; a negative value means no item is highlighted and nothing
        // is reported.
        const int chosen = list_.Hover();
        list_.CloseList();
        if (chosen >= 0) SelectAndNotify(chosen);
        break;
    }
    case Qt::Key_Escape:
        list_.CloseList();
        update();
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
        list_.MoveHover(-1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        list_.MoveHover(1);
        break;
    default:
        break;
    }
}

void SkComboBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // The base class ignores the key, which leaves Tab free to move the focus even while the
        // list is open.
        QWidget::keyPressEvent(event);
        return;
    }
    if (list_.Shown()) {
        ListKey(key);
        return;
    }
    const int count = Count();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        list_.DropDown();
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
        // With 5 items, Up from 0 or from no selection goes to 4, and Down from 4 or from no
        // selection goes to 0. The count test keeps an empty combo from reporting an index that
        // does not exist.
        if (count > 0) SelectAndNotify(current_ <= 0 ? count - 1 : current_ - 1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        if (count > 0) SelectAndNotify(current_ < 0 || current_ >= count - 1 ? 0 : current_ + 1);
        break;
    case Qt::Key_Escape:
        QWidget::keyPressEvent(event);  // the dialog's Cancel: a closed list has nothing to close
        break;
    default:
        break;  // swallowed
    }
}

void SkComboBox::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // The list itself taking the pointer is no reason to close it.
    if (event->reason() != Qt::PopupFocusReason) list_.CloseList();
    update();
}

void SkComboBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) list_.CloseList();
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace quarn
