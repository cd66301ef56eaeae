#pragma once

// Go to a point in time of the current title: hours, minutes and seconds (each 0 … 60), opened
// on the playing position. OK gives the time as an HMSF timecode with frame byte 1.

#include <cstdint>

#include "player/DvdStatus.h"
#include "ui/SkinDialog.h"

namespace quarn {

class SkEdit;

class CTimeDlg : public SkinDialog {
    Q_OBJECT

public:
    // status: the open DVD's, or nullptr without one (the fields then start at 00).
    explicit CTimeDlg(const DvdStatus* status, QWidget* parent = nullptr);

    int32_t hours = 0, minutes = 0, seconds = 0;
    uint32_t chosenTime = 0;

    void OnOk();
    SkEdit* Field(int index) const { return fields_[index]; }

private:
    SkEdit* fields_[3];
};

}  // namespace quarn
