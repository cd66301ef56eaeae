/*
 * Offers the numbers 1 to count in a list and hands back the chosen one. The base class builds the
 * whole dialog, and the title and chapter dialogs just supply texts, control numbers and counts.
 * The caller reads chosenNumber after exec() reports acceptance.
 */
#include "app/dialogs/CNumberListDlg.h"

#include "ui/CButtonST.h"
#include "ui/DialogParts.h"
#include "ui/SkComboBox.h"

namespace quarn {

CNumberListDlg::CNumberListDlg(QWidget* parent, int resource, const QString& caption, const QString& label,
                               int listNumber, const char* itemFormat, int count, int current)
    : SkinDialog(parent)
{
    setObjectName(QString::number(resource));
    resize(326, 127);
    setAccessibleName(caption);
    MakeLabel(this, 1074, caption, QRect(5, 5, 200, 15), true);
    MakeLabel(this, 1066, label, QRect(45, 46, 60, 15));
    list_ = new SkComboBox(this);
    list_->setObjectName(QString::number(listNumber));
    list_->setGeometry(105, 43, 180, 18);
    for (int n = 1; n <= count; ++n) list_->AddString(QString::asprintf(itemFormat, n));
    // List positions count from 0 and DVD numbers from 1, so title 3 preselects position 2.
    list_->SetCurSel(current - 1);
    auto* ok = MakeOkButton(this, 1, QRect(65, 80, 92, 27));
    auto* cancel = MakeCancelButton(this, 2, QRect(185, 80, 92, 27));
    connect(ok, &QAbstractButton::clicked, this, &CNumberListDlg::OnOk);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // Enter takes the same path as the OK button, so chosenNumber is set either way.
    SetEnterAction([this] { OnOk(); });
    list_->setFocus();
}

void CNumberListDlg::OnOk()
{
    // Stored before accept(), which ends exec(): position 2 becomes number 3.
    chosenNumber = list_->GetCurSel() + 1;
    accept();
}

CTitleDlg::CTitleDlg(const DvdStatus& status, QWidget* parent)
    : CNumberListDlg(parent, 113, tr("播放DVD标题:"), tr("标题:"), 1119, "TITLE_%02d", status.titleCount, status.title)
{
}

CChapterDlg::CChapterDlg(const DvdStatus& status, QWidget* parent)
    : CNumberListDlg(parent, 114, tr("播放章节:"), tr("chapter:"), 1076, "CHAPTER_%02d", status.chapterCount, status.chapter)
{
}
}  // namespace quarn
