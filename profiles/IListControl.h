#pragma once

// What the profile catalogue needs of a drop-down list: the output settings dialog's skinned
// lists implement it.

#include <string>

namespace quarn {

class IListControl {
public:
    virtual ~IListControl() = default;
    virtual void Clear() = 0;
    virtual void AddRow(const std::string& text) = 0;
    virtual int RowCount() const = 0;
    // row -1 clears the selection.
    virtual void Select(int row) = 0;
    virtual int SelectedRow() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

}  // namespace quarn
