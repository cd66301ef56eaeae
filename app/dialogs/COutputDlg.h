#pragma once

// The output settings dialog: the edition's profiles and, for the chosen one, its ten option
// lists (video codec, size, quality, frame rate, aspect; audio codec, channels, quality, sample
// rate, volume), the PSP file number (PSP edition only), how interlaced pictures are treated
// and the output folder. OK stores the
// choice into OutputSettings and the settings; Cancel changes nothing.

#include <array>
#include <memory>

#include "app/dialogs/ComboListControl.h"
#include "profiles/ProfileCatalogue.h"
#include "ui/SkinDialog.h"

namespace quarn {

class CButtonST;
class CReadOnlyEdit;
class SkComboBox;

class COutputDlg : public SkinDialog {
    Q_OBJECT

public:
    explicit COutputDlg(QWidget* parent = nullptr);
    ~COutputDlg() override;

    void OnProfileSelChange();
    void OnOk();
    void Browse();

    SkComboBox* ProfileList() const { return profileList_; }
    SkComboBox* OptionList(int key) const { return options_[static_cast<size_t>(key)]; }

private:
    SkComboBox* MakeList(int number, const QRect& place);
    // Opens on what was last confirmed rather than the first profile and its defaults.
    void RestoreStoredChoice();

    SkComboBox* profileList_;
    std::array<SkComboBox*, kOptionCount> options_{};
    std::unique_ptr<ComboListControl> profileControl_;
    std::array<std::unique_ptr<ComboListControl>, kOptionCount> optionControls_;
    CReadOnlyEdit* pspNumber_;
    CReadOnlyEdit* folder_;
    SkComboBox* deinterlace_;  // the "Output/Deinterlace" setting: automatic, always, never
};

}  // namespace quarn
