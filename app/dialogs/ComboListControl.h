#pragma once

// A skinned drop-down list as the profile catalogue's list interface.

#include "profiles/IListControl.h"

namespace quarn {

class SkComboBox;

class ComboListControl : public IListControl {
public:
    explicit ComboListControl(SkComboBox& combo) : combo_(combo) {}

    void Clear() override;
    void AddRow(const std::string& text) override;
    int RowCount() const override;
    void Select(int row) override;
    int SelectedRow() const override;
    void SetEnabled(bool enabled) override;
    // The selected row's text, "" when none.
    std::string SelectedText() const;

private:
    SkComboBox& combo_;
};

}  // namespace quarn
