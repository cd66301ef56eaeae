/*
 * Builds a null-terminated argument array whose entries point into strings the container owns;
 * each added text goes through Append.
 */
#include "media/compat/CParamContainer.h"

namespace quarn {

CParamContainer::CParamContainer()
{
    Reset();
}

CParamContainer::~CParamContainer() = default;

void CParamContainer::AddOption(std::string_view option, std::string_view value)
{
    if (!option.empty()) {
        Append(option);
    }
    if (!value.empty()) {
        Append(value);
    }
}

int CParamContainer::GetCount() const
{
    return static_cast<int>(slots_.size()) - 1;
}

char* const* CParamContainer::Slots() const
{
    // slots_ may reallocate when it grows, so take this address after the last AddOption.
    return slots_.data();
}

std::vector<std::string> CParamContainer::Elements() const
{
    return {texts_.begin(), texts_.end()};
}

void CParamContainer::Reset()
{
    texts_.clear();
    slots_.assign(2, nullptr);
}

void CParamContainer::Append(std::string_view text)
{
    std::string& stored = texts_.emplace_back(text);
    // The closing null becomes the new entry and a fresh null follows: adding "a" turns [null,
    // null] into [null, a, null], count 2.
    slots_.back() = stored.data();
    slots_.push_back(nullptr);
}

}  // namespace quarn
