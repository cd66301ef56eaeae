#include "app/dialogs/ComboListControl.h"

#include "ui/SkComboBox.h"

namespace quarn {

void ComboListControl::Clear()
{
    combo_.ResetContent();
}

void ComboListControl::AddRow(const std::string& text)
{
    combo_.AddString(QString::fromStdString(text));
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
    return row < 0 ? std::string() : combo_.GetLBText(row).toStdString();
}

}  // namespace quarn
