#pragma once

// An argument vector in the manner of a command line, handed to the encoder library as a count
// and the address of slot 0. Slot 0 is always null; slots 1 .. count-1 point to copies owned by
// the container, and one more null follows the last element. Texts of any length are kept whole.
// Pointers stay valid until the next Reset or the container's destruction.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

class CParamContainer {
public:
    CParamContainer();
    virtual ~CParamContainer();

    CParamContainer(const CParamContainer&) = delete;
    CParamContainer& operator=(const CParamContainer&) = delete;

    // Appends the option if it is not empty, then the value if it is not empty, so the call
    // also adds a lone flag or a lone value.
    void AddOption(std::string_view option, std::string_view value = {});

    // Number of used slots including slot 0; 1 when empty.
    int GetCount() const;

    // Slot 0 of the vector, for the encoder library.
    char* const* Slots() const;

    // The elements after slot 0, for inspection.
    std::vector<std::string> Elements() const;

    void Reset();

private:
    void Append(std::string_view text);

    std::deque<std::string> texts_;  // a deque never moves its elements when it grows
    std::vector<char*> slots_;       // [null, texts..., null]
};

}  // namespace quarn
