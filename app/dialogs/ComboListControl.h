#pragma once

// A skinned drop-down list as the profile catalogue's list interface. It shows each row in the
// interface's language and gives back the text as the profile files hold it.

#include <string>
#include <vector>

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
    // The selected row's text as the files give it, "" when none.
    std::string SelectedText() const;
    // Selects the row holding text as the files give it; false, changing nothing, when none does.
    bool SelectText(const std::string& text);

private:
    SkComboBox& combo_;
    std::vector<std::string> rows_;  // as added
};

}  // namespace quarn
