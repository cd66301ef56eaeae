/*
 * Resolves slash-separated paths in a loaded document. FindElement walks the current element's
 * subtree with MatchName for each segment, and the match becomes the start for the next one. The
 * text and attribute getters go through it, so they replace found_ as well.
 */
#include "profiles/DOMReader.h"

namespace quarn {

namespace {

struct Search {
    std::string_view name;
    DOMElement* match = nullptr;
};

int MatchName(DOMElement* element, void* argument)
{
    auto* search = static_cast<Search*>(argument);
    if (element->GetName() == search->name) {
        search->match = element;
        return 1;
    }
    return 0;
}

}  // namespace

void DOMReader::Reset()
{
    document_.SetCursor(nullptr);
    found_ = nullptr;
}

int DOMReader::Load(const std::string& path)
{
    found_ = nullptr;  // it pointed into the tree the load replaces
    const int result = document_.LoadFile(path);
    document_.ResetCursor();
    return result;
}

DOMElement* DOMReader::FindElement(std::string_view path)
{
    DOMElement* current = nullptr;
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
        current = &document_.Root();
        path.remove_prefix(1);
    } else {
        // After Reset the cursor is null, so a relative path falls back to the root here and
        // leaves the cursor there.
        if (!document_.Cursor()) {
            document_.ResetCursor();
        }
        current = document_.Cursor();
    }
    bool anySegment = false;
    while (current && !path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty segments are skipped, so "a//b" and "a/b/" both read as "a/b".
        if (segment.empty()) {
            continue;
        }
        anySegment = true;
        Search search{segment};
        current->Traverse(MatchName, &search);
        // Null when nothing matched, which ends the loop with the remaining segments unread.
        current = search.match;
    }
    // A path without a named segment, such as "" or "/", finds nothing rather than its starting
    // element.
    found_ = anySegment ? current : nullptr;
    return found_;
}

bool DOMReader::GetElementText(std::string_view path, std::string& text)
{
    const DOMElement* element = FindElement(path);
    if (!element) {
        return false;
    }
    text = element->Text().value_or(std::string());
    return true;
}

bool DOMReader::GetElementAttribute(std::string_view path, std::string_view name,
                                    std::string& value)
{
    const DOMElement* element = FindElement(path);
    if (!element) {
        return false;
    }
    element->GetAttribute(name, value);
    return true;
}

}  // namespace quarn
