#pragma once

// A small read-only XML reader for the profile files: an optional declaration, nested tags with
// quoted attributes, self-closing tags and plain text. No entities, no validation; text is
// bytes and the declared encoding is only recorded. Errors go to standard output as one line
// and are returned as -1; a failed parse keeps the elements read before the failure.
// Nesting deeper than kMaxDepth fails the parse. GUI thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "profiles/DOMElement.h"

namespace quarn {

class DOMDocument {
public:
    static constexpr int kMaxDepth = 256;
    // The largest file LoadFile reads (the shipped profile data is tens of kilobytes).
    static constexpr std::uintmax_t kLargestFile = 16u << 20;

    DOMDocument();
    virtual ~DOMDocument();

    DOMDocument(const DOMDocument&) = delete;
    DOMDocument& operator=(const DOMDocument&) = delete;

    // Reads and parses a whole file; -1 when it cannot be opened or is empty.
    int LoadFile(const std::string& path);
    // Parses text up to its first NUL byte; -1 for a null text or a failed parse, else 0.
    int LoadString(const char* text);

    void ResetCursor() { cursor_ = &root_; }
    void SetCursor(DOMElement* element) { cursor_ = element; }
    DOMElement* Cursor() const { return cursor_; }
    // The cursor's next sibling; with advance, the cursor moves to it when there is one.
    DOMElement* NextSibling(bool advance);
    int Traverse(DOMTraverseCallback callback, DOMElement* start, void* argument);

    DOMElement& Root() { return root_; }
    const std::string& Version() const { return version_; }
    const std::string& Encoding() const { return encoding_; }

private:
    void Clear();
    int ParseDeclaration();
    int ParseDocument();
    int ReadTag(std::string& textBefore, std::string& inner);
    int ParseElement(DOMElement& element);
    static int ParseTag(std::string_view inner, DOMElement& element);
    bool ReadQuotedValue(std::size_t from, std::string& value) const;

    std::size_t pos_ = 0;
    std::string text_;
    std::string version_;
    std::string encoding_;
    DOMElement root_;
    DOMElement* cursor_ = nullptr;
};

}  // namespace quarn
