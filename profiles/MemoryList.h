#pragma once

// A drop-down list in memory, behaving like the dialog's lists (selecting a row that does not
// exist leaves no selection): for choosing profiles without a window.

#include <string>
#include <vector>

#include "profiles/IListControl.h"

namespace quarn {

class MemoryList : public IListControl {
public:
    void Clear() override
    {
        rows.clear();
        selected = -1;
    }
    void AddRow(const std::string& text) override { rows.push_back(text); }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    void Select(int row) override { selected = row >= 0 && row < RowCount() ? row : -1; }
    int SelectedRow() const override { return selected; }
    void SetEnabled(bool on) override { enabled = on; }
    std::string SelectedText() const { return selected < 0 ? std::string() : rows[static_cast<size_t>(selected)]; }

    std::vector<std::string> rows;
    int selected = -1;
    bool enabled = true;
};

}  // namespace quarn
