/*
 * Builds the new-version dialog at fixed positions, runs it modally and hands back its answer. An
 * update check on another thread goes through AnnounceOnGuiThread, which queues ShowUpdateDialog
 * to the GUI thread. There the dialog is built, blocks in exec and is asked for Result, an answer
 * the queued path drops.
 */
#include "app/dialogs/CUpdateInfoDlg.h"

#include <QCoreApplication>

#include "base/Edition.h"
#include "ui/CButtonST.h"
#include "ui/CHyperLink.h"
#include "ui/DialogParts.h"
#include "ui/SkStatic.h"
#include "ui/SkinResources.h"

namespace quarn {

CUpdateInfoDlg::CUpdateInfoDlg(const QString& newVersion, QWidget* parent) : SkinDialog(parent)
{
    setObjectName("115");
    resize(369, 187);
    setAccessibleName(tr("新版本"));
    auto* ok = MakeOkButton(this, 1, QRect(140, 141, 110, 24));
    connect(ok, &QAbstractButton::clicked, this, [this] {
        // Set before accept ends the modal loop; closing by the other button leaves the initial 2.
        result_ = 1;
        accept();
    });
    auto* close = MakeCloseButton(this, 1050, QRect(343, 3, 19, 19));
    connect(close, &QAbstractButton::clicked, this, &SkinDialog::CloseDialog);
    MakeLabel(this, 1201, tr("%1 有新版本").arg(Utf8(CurrentEdition().productName)), QRect(49, 40, 310, 15), true);
    MakeLabel(this, 1200, newVersion.isEmpty() ? QString("Info") : newVersion, QRect(49, 70, 84, 15));
    MakeLabel(this, 1202, tr("已经有了."), QRect(135, 70, 80, 15));
    MakeLabel(this, 1203, tr("你可以从这里下载:"), QRect(49, 100, 150, 15));
    link_ = new CHyperLink(this);
    link_->setObjectName("1204");
    link_->setGeometry(201, 100, 140, 15);
    link_->setText(Utf8(kMakerHost));
    link_->SetLinkTarget("http://" + Utf8(kMakerHost) + "/");
    link_->SetUnderlineMode(1);
    ok->setFocus();
}

int ShowUpdateDialog(const std::string& newVersion)
{
    CUpdateInfoDlg dialog(QString::fromStdString(newVersion));
    dialog.exec();
    return dialog.Result();
}

void AnnounceOnGuiThread(const std::string& newVersion)
{
    // The lambda captures newVersion by value, because the caller's string may be gone when the
    // GUI thread's event loop runs it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [newVersion] { ShowUpdateDialog(newVersion); },
                              Qt::QueuedConnection);
}

}  // namespace quarn
