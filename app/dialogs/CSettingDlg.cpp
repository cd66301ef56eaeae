/*
 * Shows four on/off settings as check boxes and saves them on confirmation. The constructor fills
 * the boxes from the global settings, so those must be loaded first. The globals stay untouched
 * until OnOk copies the boxes back and writes each to the store, so leaving through reject
 * discards the edits.
 */
#include "app/dialogs/CSettingDlg.h"

#include "base/Settings.h"
#include "ui/CButtonST.h"
#include "ui/DialogParts.h"

namespace quarn {

CSettingDlg::CSettingDlg(QWidget* parent) : SkinDialog(parent)
{
    setObjectName("107");
    resize(374, 219);
    setAccessibleName(tr("选项"));
    MakeLabel(this, 1074, tr("选项..."), QRect(5, 5, 200, 15), true);
    shutDown_ = MakeCheckBox(this, 1040, tr("转换完成后自动关机"), QRect(25, 45, 320, 15));
    fastForward_ = MakeCheckBox(this, 1044, tr("打开DVD电影目录后自动快进到主电影段"), QRect(25, 75, 320, 15));
    autoLoad_ = MakeCheckBox(this, 1045, tr("程序运行后自动加载DVD电影光碟"), QRect(25, 105, 320, 15));
    updates_ = MakeCheckBox(this, 1046, tr("打开DVD时检查是否有新版本"), QRect(25, 135, 320, 15));
    MakeEtchedLine(this, QRect(20, 165, 330, 1));
    auto* ok = MakeOkButton(this, 1041, QRect(85, 180, 92, 27));
    auto* cancel = MakeCancelButton(this, 1042, QRect(205, 180, 92, 27));
    connect(ok, &QAbstractButton::clicked, this, &CSettingDlg::OnOk);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // Exactly 1 ticks a box. A stored 2 loads unchanged, shows unticked, and becomes 0 if the user
    // confirms.
    shutDown_->SetChecked(shutDownWhenDone == 1);
    fastForward_->SetChecked(needFast == 1);
    autoLoad_->SetChecked(autoLoad == 1);
    updates_->SetChecked(checkForUpdates == 1);
    SetEnterAction([this] { OnOk(); });
    shutDown_->setFocus();
}

void CSettingDlg::OnOk()
{
    shutDownWhenDone = shutDown_->IsChecked() ? 1 : 0;
    autoLoad = autoLoad_->IsChecked() ? 1 : 0;
    needFast = fastForward_->IsChecked() ? 1 : 0;
    checkForUpdates = updates_->IsChecked() ? 1 : 0;
    // A store that cannot be written leaves the new values in force until the program ends.
    WriteSetting("", "ShutDown", std::to_string(shutDownWhenDone));
    // Each call opens and syncs the store separately, so one value can fail while the others are
    // kept.
    WriteSetting("", "AutoLoad", std::to_string(autoLoad));
    WriteSetting("", "NeedFast", std::to_string(needFast));
    WriteSetting("", "CheckForUpdates", std::to_string(checkForUpdates));
    // Runs whatever the writes returned, so the dialog still closes as accepted.
    accept();
}
}  // namespace quarn
