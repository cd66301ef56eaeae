#pragma once

// The about dialog: the product's name and version, a notice, and links to the maker's home
// page and support address.

#include "ui/SkinDialog.h"

namespace quarn {

class CButtonST;
class CHyperLink;
class SkIcon;
class SkStatic;

class CAboutDlg : public SkinDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    CHyperLink* HomeLink() const { return homeLink_; }
    CHyperLink* SupportLink() const { return supportLink_; }

private:
    CButtonST* okButton_;
    SkStatic* caption_;
    SkStatic* product_;
    SkStatic* notice_;
    CHyperLink* homeLink_;
    CHyperLink* supportLink_;
    SkIcon* icon_;
};

}  // namespace quarn
