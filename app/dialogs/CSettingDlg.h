#pragma once

// The options dialog: the three switches the user may change (shut down when a conversion has
// finished, fast-forward to the main movie after opening, load a disc at start-up). OK stores
// them in memory and in the settings store; Cancel (or Escape) changes nothing.

#include "ui/SkinDialog.h"

namespace quarn {

class CButtonST;

class CSettingDlg : public SkinDialog {
    Q_OBJECT

public:
    explicit CSettingDlg(QWidget* parent = nullptr);

    void OnOk();

private:
    CButtonST* shutDown_;
    CButtonST* fastForward_;
    CButtonST* autoLoad_;
    CButtonST* updates_;  // the update check at the first opening of a DVD
};

}  // namespace quarn
