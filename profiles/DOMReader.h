#pragma once

// A DOMDocument with path lookup: "xml/datalist/avi/profile" finds, segment by segment, the
// first element of that name in document order within the previous match's subtree (the match
// itself included). A path starting with "/" or "\" starts at the root, any other at the cursor.

#include <string>
#include <string_view>

#include "profiles/DOMDocument.h"

namespace quarn {

class DOMReader {
public:
    void Reset();
    // Loads the file and puts the cursor on the root; the parse result is returned.
    int Load(const std::string& path);

    DOMElement* FindElement(std::string_view path);
    bool GetElementText(std::string_view path, std::string& text);
    bool GetElementAttribute(std::string_view path, std::string_view name, std::string& value);

    DOMDocument& Document() { return document_; }
    DOMElement* Found() const { return found_; }

private:
    DOMDocument document_;
    DOMElement* found_ = nullptr;
};

}  // namespace quarn
