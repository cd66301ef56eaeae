#pragma once

// The two list dialogs of the DVD popup's "go to" menu: play a title (TITLE_01 …) or a chapter
// of the current title (CHAPTER_01 …). The list starts on the current one; OK gives the
// chosen number from 1.

#include <cstdint>

#include "player/DvdStatus.h"
#include "ui/SkinDialog.h"

namespace quarn {

class SkComboBox;

class CNumberListDlg : public SkinDialog {
    Q_OBJECT

public:
    int32_t chosenNumber = 0;
    SkComboBox* List() const { return list_; }

    void OnOk();

protected:
    // resource: the template's number; listNumber: the list's control number.
    CNumberListDlg(QWidget* parent, int resource, const QString& caption, const QString& label, int listNumber,
                   const char* itemFormat, int count, int current);

private:
    SkComboBox* list_;
};

class CTitleDlg : public CNumberListDlg {
    Q_OBJECT

public:
    CTitleDlg(const DvdStatus& status, QWidget* parent = nullptr);
};

class CChapterDlg : public CNumberListDlg {
    Q_OBJECT

public:
    CChapterDlg(const DvdStatus& status, QWidget* parent = nullptr);
};

}  // namespace quarn
