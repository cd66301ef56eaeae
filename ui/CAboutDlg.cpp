/*
 * Builds the whole about dialog in its constructor, which reads the edition's product name and
 * versionText once; both must be set before the dialog is created, and later changes do not show.
 * The controls are children of the dialog, so Qt deletes them with it. The OK button and the Enter
 * key both end in accept().
 */
#include "ui/CAboutDlg.h"

#include "base/Edition.h"
#include "base/Settings.h"
#include "ui/CButtonST.h"
#include "ui/CHyperLink.h"
#include "ui/SkIcon.h"
#include "ui/SkStatic.h"
#include "ui/SkinResources.h"

namespace quarn {

CAboutDlg::CAboutDlg(QWidget* parent) : SkinDialog(parent)
{
    setObjectName("100");
    // The size is given in dialog units and depends on the template font, whereas the controls are
    // placed in pixels. Widths and the button's place are therefore computed from size.
    const QSize size = DialogUnitsToPixels(QSize(237, 122), TemplateFont());
    resize(size);
    setAccessibleName(tr("关于..."));

    caption_ = new SkStatic(this);
    caption_->setObjectName("1074");
    caption_->SetBold(true);
    caption_->setText(tr("关于..."));
    caption_->setGeometry(8, 6, 200, 15);

    icon_ = new SkIcon(this);
    icon_->setObjectName("1052");
    icon_->ReplaceIcon(128);
    icon_->setGeometry(20, 44, 32, 32);

    // The text column starts 14 pixels after the icon, which ends at 20 + 32 = 52; its widths
    // leave 10 pixels free on the right.
    const int left = 66;
    product_ = new SkStatic(this);
    product_->setObjectName("1075");
    product_->SetBold(true);
    product_->setText(QString("%1 %2").arg(Utf8(CurrentEdition().productName), QString::fromStdString(versionText)));
    product_->setGeometry(left, 44, size.width() - left - 10, 16);

    notice_ = new SkStatic(this);
    notice_->setObjectName("1079");
    notice_->setText(tr("把DVD电影转换为您的设备能播放的视频文件。"));
    notice_->setGeometry(left, 64, size.width() - left - 10, 16);

    homeLink_ = new CHyperLink(this);
    homeLink_->setObjectName("1076");
    homeLink_->setGeometry(left, 94, size.width() - left - 10, 16);
    homeLink_->setText(tr("主页: ") + Utf8(kMakerHost));
    // The target is set apart from the text, because the text also carries a translated label.
    homeLink_->SetLinkTarget(Utf8(kMakerHost));
    homeLink_->SetUnderlineMode(1);

    supportLink_ = new CHyperLink(this);
    supportLink_->setObjectName("1077");
    supportLink_->setGeometry(left, 116, size.width() - left - 10, 16);
    supportLink_->setText(tr("技术支持 : ") + Utf8(kSupportMail));
    supportLink_->SetLinkTarget(Utf8(kSupportMail));
    supportLink_->SetUnderlineMode(1);

    okButton_ = new CButtonST(this);
    okButton_->setObjectName("1");
    okButton_->setText(tr("确定"));
    okButton_->SetIconPair(211, 210);
    okButton_->UseParentBackground();
    okButton_->SetHoverFrame(false);
    okButton_->SetImageLayout(CButtonST::ImageLeft);
    okButton_->SetStateColor(CButtonST::TextNormal, QColor(40, 40, 40));
    okButton_->SetStateColor(CButtonST::TextHover, QColor(49, 66, 97));
    // Centred: a dialog 400 wide puts the button at 154. Its lower edge stays 11 pixels above the
    // bottom (38 - 27).
    okButton_->setGeometry((size.width() - 92) / 2, size.height() - 38, 92, 27);
    connect(okButton_, &QAbstractButton::clicked, this, &QDialog::accept);
    SetEnterAction([this] { accept(); });
    okButton_->setFocus();
}
}  // namespace quarn
