/*
 * Keeps the combo box and rows_ parallel, the translated text in one and the original at the same
 * index in the other, so lookups by text work on rows_ and don't depend on the interface language.
 */
#include "app/dialogs/ComboListControl.h"

#include "profiles/ProfileTexts.h"
#include "ui/SkComboBox.h"

namespace quarn {

void ComboListControl::Clear()
{
    combo_.ResetContent();
    rows_.clear();
}

void ComboListControl::AddRow(const std::string& text)
{
    combo_.AddString(ProfileText(text));
    rows_.push_back(text);
}

int ComboListControl::RowCount() const
{
    return combo_.Count();
}

void ComboListControl::Select(int row)
{
    combo_.SetCurSel(row);
}

int ComboListControl::SelectedRow() const
{
    return combo_.GetCurSel();
}

void ComboListControl::SetEnabled(bool enabled)
{
    combo_.setEnabled(enabled);
}

std::string ComboListControl::SelectedText() const
{
    const int row = combo_.GetCurSel();
    // An index outside rows_, such as a negative one, gives the empty string.
    return row < 0 || row >= static_cast<int>(rows_.size()) ? std::string() : rows_[static_cast<size_t>(row)];
}

bool ComboListControl::SelectText(const std::string& text)
{
    // With duplicate texts the first row wins.
    for (size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row] != text) continue;
        combo_.SetCurSel(static_cast<int>(row));
        return true;
    }
    return false;
}

}  // namespace quarn
