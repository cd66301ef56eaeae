#pragma once

// The skinned message box every window reports through: a kind icon, a caption (the title, or
// the kind's word), the message one line per newline (long lines wrapped, never cut), and one
// or two buttons. ShowMessage runs one modally and returns the answer: 1 OK, 2 Cancel, 6 Yes,
// 7 No (Enter answers the first button, Escape and the close button the second).

#include <cstdint>
#include <string>

#include <QStringList>

#include "ui/SkinDialog.h"

namespace quarn {

class CButtonST;
class SkIcon;
class SkStatic;

// Message box types (the low four bits choose the buttons, the next four the kind).
inline constexpr uint32_t kMbOk = 0x00;
inline constexpr uint32_t kMbOkCancel = 0x01;
inline constexpr uint32_t kMbYesNo = 0x04;
inline constexpr uint32_t kMbIconError = 0x10;
inline constexpr uint32_t kMbIconQuestion = 0x20;
inline constexpr uint32_t kMbIconWarning = 0x30;
inline constexpr uint32_t kMbIconInformation = 0x40;

inline constexpr int kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;

class MessageBoxDlg : public SkinDialog {
    Q_OBJECT

public:
    MessageBoxDlg(const QString& text, const QString& title, uint32_t type, QWidget* parent = nullptr);

    int Result() const { return result_; }
    // The message as the box shows it: its lines, long ones wrapped.
    const QStringList& Lines() const { return lines_; }

    // The widest a line of the message may be before it is wrapped.
    static constexpr int kMaxLineWidth = 460;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Answer(bool first);
    void Layout();

    SkStatic* captionLabel_;
    SkStatic* textLabel_;
    SkIcon* kindIcon_;
    CButtonST* firstButton_;
    CButtonST* secondButton_;
    CButtonST* closeButton_;
    uint32_t type_;
    QStringList lines_;
    int result_ = kIdCancel;
};

int ShowMessage(const QString& text, const QString& title, uint32_t type, QWidget* parent = nullptr);
int ShowMessage(const std::string& text, const std::string& title, uint32_t type, QWidget* parent = nullptr);
inline int ShowMessage(const char* text, const char* title, uint32_t type, QWidget* parent = nullptr)
{
    return ShowMessage(QString::fromUtf8(text), QString::fromUtf8(title), type, parent);
}

}  // namespace quarn
