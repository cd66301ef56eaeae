/*
 * Reads a small XML-like text into a tree of elements under root_. Loading clears the document,
 * copies the input into text_, takes version and encoding from it, then descends recursively from
 * the root. The parsing steps share pos_, the offset of the next unread byte, so each resumes
 * where the previous one stopped and the order of calls matters. The encoding name is only
 * recorded; the bytes are stored unconverted. Failures return -1, and the tree keeps whatever was
 * built before the failure.
 */
#include "profiles/DOMDocument.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quarn {

namespace {

constexpr const char* kBlanks = "\t\r\n ";
constexpr std::size_t npos = std::string::npos;

// The result is a view into the caller's text, valid only as long as that text lives. Text of
// blanks alone gives an empty view; otherwise a last non-blank byte must exist, so the length
// can't wrap.
std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The format may hold at most one %s; printf ignores the name when there is none. Flushing makes
// the message appear at once even when stdout is a pipe.
void Report(const char* format, const std::string& name)
{
    std::printf(format, name.c_str());
    std::fflush(stdout);
}

}  // namespace

DOMDocument::DOMDocument()
{
    Clear();
}

DOMDocument::~DOMDocument() = default;

// The cursor is dropped along with the tree so that it can't point at an element of the previous
// document.
void DOMDocument::Clear()
{
    root_.Clear();
    cursor_ = nullptr;
    pos_ = 0;
    text_.clear();
    version_ = "1.0";
    encoding_ = "GB2312";
}

// Clears first, so a failed load leaves an empty document, not the previous one.
int DOMDocument::LoadFile(const std::string& path)
{
    Clear();
    // Only a plain file of a sensible size: a FIFO would block, a folder or a device makes the
    // stream throw or read without end.
    std::error_code error;
    // The error_code overloads report a bad path through their result instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) return -1;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0 || size > kLargestFile) return -1;
    std::string bytes;
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file) return -1;
        bytes.assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (file.bad()) return -1;
    } catch (const std::exception&) {
        return -1;
    }
    // The size was measured before the read, so the file may have become empty since.
    if (bytes.empty()) return -1;
    return LoadString(bytes.c_str());
}

// The text ends at its first zero byte. A null pointer returns before Clear and leaves the current
// document as it was.
int DOMDocument::LoadString(const char* text)
{
    if (!text) {
        return -1;
    }
    Clear();
    text_ = text;
    // The result is ignored on purpose of the defaults: text without a declaration still parses,
    // as version 1.0 and GB2312.
    ParseDeclaration();
    return ParseDocument();
}

// At the last sibling the cursor stays put even with advance set, so a null result doesn't lose
// the position.
DOMElement* DOMDocument::NextSibling(bool advance)
{
    if (!cursor_) {
        return nullptr;
    }
    DOMElement* next = cursor_->NextSibling();
    if (advance && next) {
        cursor_ = next;
    }
    return next;
}

int DOMDocument::Traverse(DOMTraverseCallback callback, DOMElement* start, void* argument)
{
    if (!callback || !start) {
        return -1;
    }
    return start->Traverse(callback, argument);
}

// A value in double quotes after `from`, else in single quotes; at least one byte long.
bool DOMDocument::ReadQuotedValue(std::size_t from, std::string& value) const
{
    for (const char quote : {'"', '\''}) {
        const std::size_t open = text_.find(quote, from);
        if (open == npos) {
            continue;
        }
        const std::size_t close = text_.find(quote, open + 2);
        if (close != npos) {
            value = text_.substr(open + 1, close - open - 1);
            return true;
        }
    }
    return false;
}

int DOMDocument::ParseDeclaration()
{
    const std::size_t versionAt = text_.find("version");
    if (versionAt == npos) {
        return -1;
    }
    pos_ = versionAt;
    if (!ReadQuotedValue(versionAt, version_)) {
        version_ = "1.0";
    }
    const std::size_t encodingAt = text_.find("encoding");
    if (encodingAt == npos) {
        return -1;
    }
    if (!ReadQuotedValue(encodingAt, encoding_)) {
        encoding_ = "GB2312";
    }
    return 0;
}

// The root's name runs from '<' to the first space or '>', and the rest of its tag is dropped, so
// root attributes aren't stored. Parsing ends at the root's end tag; what follows it isn't read.
int DOMDocument::ParseDocument()
{
    std::size_t start = text_.rfind("?>");
    start = start == npos ? 0 : start + 2;
    const std::size_t open = text_.find('<', start);
    if (open == npos) {
        Report("ERROR: It is not XML Document.\n", {});
        return -1;
    }
    const std::size_t close = text_.find('>', open);
    if (close == npos || close == open + 1) {
        Report("ERROR: There is no tag name int the XML root.\n", {});
        return -1;
    }
    std::string name = text_.substr(open + 1, close - open - 1);
    if (const std::size_t space = name.find(' '); space != npos) {
        name.erase(space);
    }
    root_.SetName(name);
    pos_ = close + 1;
    // A cheap test that an end tag can exist before descending; ParseElement does the exact match.
    if (text_.rfind("/" + name) == npos) {
        Report("ERROR: Root tag nomatch.\n", {});
        return -1;
    }
    return ParseElement(root_);
}

// Skips leading blanks but keeps trailing ones: from "  abc </b>" textBefore is "abc " and inner
// is "/b". On failure pos_ and both outputs stay unchanged.
int DOMDocument::ReadTag(std::string& textBefore, std::string& inner)
{
    const std::size_t first = text_.find_first_not_of(kBlanks, pos_);
    if (first == npos) {
        return -1;
    }
    const std::size_t open = text_.find('<', first);
    if (open == npos) {
        return -1;
    }
    const std::size_t close = text_.find('>', open + 1);
    if (close == npos) {
        return -1;
    }
    textBefore = text_.substr(first, open - first);
    inner = text_.substr(open + 1, close - open - 1);
    pos_ = close + 1;
    return 0;
}

// Expects pos_ just past the element's start tag and on success leaves it just past the matching
// end tag, which lets the caller's loop go on with the next sibling.
int DOMDocument::ParseElement(DOMElement& element)
{
    std::string textBefore;
    std::string inner;
    for (;;) {
        if (pos_ >= text_.size()) {
            Report("Error: without a finish tag for <%s>.\n", element.GetName());
            return -1;
        }
        if (ReadTag(textBefore, inner) != 0) {
            Report("Error: Without a finish tag for <%s>.\n", element.GetName());
            return -1;
        }
        if (!textBefore.empty()) {
            element.SetText(textBefore);
        }
        if (!inner.empty() && inner[0] == '/') {
            // The name must match exactly from the byte after the slash, so end tags have to close
            // elements in nesting order.
            if (inner.compare(1, npos, element.GetName()) == 0) {
                return 0;
            }
            Report("ERROR: Can't find a end tag for <%s>.\n", element.GetName());
            return -1;
        }
        if (inner.empty()) {
            return -1;  // "<>" names nothing
        }
        DOMElement* child = element.AddChild();
        // A self-closing tag has no content, so it skips the recursion and the depth check.
        if (inner.back() == '/') {
            inner.pop_back();
            if (ParseTag(inner, *child) < 0) {
                return -1;
            }
            continue;
        }
        if (ParseTag(inner, *child) < 0) {
            return -1;
        }
        // Tested before descending, which bounds the call stack however deep the input nests.
        if (child->Depth() > kMaxDepth) {
            Report("ERROR: Elements nest too deeply at <%s>.\n", child->GetName());
            return -1;
        }
        if (ParseElement(*child) != 0) {
            return -1;
        }
    }
}

// Returns the number of attributes, or -1 when a value lacks quotes or something follows the last
// one. For a x="1" y="2" the first '=' is at 3 and the value closes at 6, so p becomes 7; the
// second closes at 12, p reaches the size 13 and the result is 2.
int DOMDocument::ParseTag(std::string_view inner, DOMElement& element)
{
    element.ClearAttributes();
    // Without this, the blank left before the slash of a self-closing tag would count as leftover
    // text at the end and fail the tag.
    inner = Trim(inner);
    const std::size_t separator = inner.find_first_of(kBlanks);
    if (separator == npos) {
        element.SetName(inner);
        return 0;
    }
    element.SetName(inner.substr(0, separator));
    std::size_t p = separator + 1;
    int count = 0;
    for (std::size_t equals = inner.find('=', p); equals != npos; equals = inner.find('=', p)) {
        const std::string_view key = Trim(inner.substr(p, equals - p));
        std::size_t open = inner.find('"', equals + 1);
        if (open == npos) open = inner.find('\'', equals + 1);
        if (open == npos) return -1;
        // Either quote character closes the value, whichever opened it.
        std::size_t close = inner.find('"', open + 1);
        if (close == npos) close = inner.find('\'', open + 1);
        if (close == npos) return -1;
        element.AddAttribute(std::string(key),
                             std::string(Trim(inner.substr(open + 1, close - open - 1))));
        p = close + 1;
        ++count;
    }
    return p < inner.size() ? -1 : count;
}

}  // namespace quarn
