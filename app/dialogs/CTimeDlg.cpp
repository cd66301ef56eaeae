/*
 * Asks for a time as hours, minutes and seconds and delivers it packed in chosenTime. The
 * constructor starts the fields from the playing position, and OnOk checks them in order, stopping
 * at the first bad one with a message and the focus on it. The dialog closes only when all three
 * pass.
 */
#include "app/dialogs/CTimeDlg.h"

#include "base/Edition.h"
#include "media/graph/DvdTypes.h"
#include "ui/CButtonST.h"
#include "ui/DialogParts.h"
#include "ui/MessageBoxDlg.h"
#include "ui/SkEdit.h"
#include "ui/SkinResources.h"

namespace quarn {

CTimeDlg::CTimeDlg(const DvdStatus* status, QWidget* parent) : SkinDialog(parent)
{
    setObjectName("111");
    resize(326, 127);
    setAccessibleName(tr("定位到时间点..."));
    MakeLabel(this, 1074, tr("定位到时间点..."), QRect(5, 5, 200, 15), true);
    MakeLabel(this, 1157, "HH:MM:SS", QRect(40, 42, 70, 15));
    MakeLabel(this, 1066, ":", QRect(150, 40, 10, 20));
    MakeLabel(this, 1067, ":", QRect(200, 40, 10, 20));
    const int numbers[3] = {1154, 1155, 1156};
    const QRect places[3] = {QRect(110, 40, 40, 18), QRect(160, 40, 40, 18), QRect(210, 40, 50, 18)};
    // Without a status the fields show the values the members already have.
    if (status) {
        const DVD_HMSF_TIMECODE now = UnpackHmsf(status->currentTime);
        hours = now.bHours;
        minutes = now.bMinutes;
        seconds = now.bSeconds;
    }
    const int values[3] = {hours, minutes, seconds};
    for (int i = 0; i < 3; ++i) {
        fields_[i] = new SkEdit(this);
        fields_[i]->setObjectName(QString::number(numbers[i]));
        fields_[i]->SetAccepted("0123456789");
        fields_[i]->setGeometry(places[i]);
        fields_[i]->SetEditText(QString::asprintf("%02d", values[i]));
    }
    auto* ok = MakeOkButton(this, 1, QRect(65, 80, 92, 27));
    auto* cancel = MakeCancelButton(this, 2, QRect(185, 80, 92, 27));
    connect(ok, &QAbstractButton::clicked, this, &CTimeDlg::OnOk);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    SetEnterAction([this] { OnOk(); });
    fields_[0]->setFocus();
}

void CTimeDlg::OnOk()
{
    // The order matches fields_, so one index serves both the field and the member it sets.
    int32_t* targets[3] = {&hours, &minutes, &seconds};
    const QString caption = Utf8(CurrentEdition().productName);
    for (int i = 0; i < 3; ++i) {
        bool number = false;
        // An empty field fails the conversion and gets the integer prompt instead of counting as
        // 0.
        const int value = fields_[i]->GetEditText().trimmed().toInt(&number);
        if (!number) {
            ShowMessage(IntegerPrompt(), caption, kMbIconWarning, this);
            fields_[i]->setFocus();
            return;
        }
        if (value < 0 || value > 60) {
            ShowMessage(IntegerRangePrompt(0, 60), caption, kMbIconWarning, this);
            fields_[i]->setFocus();
            return;
        }
        *targets[i] = value;
    }
    // The range check keeps each value within uint8_t. "01", "02" and "05" are packed as 1, 2, 5
    // with frame 1.
    chosenTime = PackHmsf(static_cast<uint8_t>(hours), static_cast<uint8_t>(minutes), static_cast<uint8_t>(seconds), 1);
    accept();
}
}  // namespace quarn
