#pragma once

// The new-version dialog: a newer version of this edition exists, and where to get it.

#include <string>

#include "ui/SkinDialog.h"

namespace quarn {

class CHyperLink;
class SkStatic;

class CUpdateInfoDlg : public SkinDialog {
    Q_OBJECT

public:
    explicit CUpdateInfoDlg(const QString& newVersion, QWidget* parent = nullptr);

    int Result() const { return result_; }
    CHyperLink* Link() const { return link_; }

private:
    CHyperLink* link_;
    int result_ = 2;
};

// Runs the dialog modally without a parent; its answer.
int ShowUpdateDialog(const std::string& newVersion);
// The update check's announcer: the check runs on a thread of its own, the dialog is shown on
// the GUI thread (queued to the application object).
void AnnounceOnGuiThread(const std::string& newVersion);

}  // namespace quarn
