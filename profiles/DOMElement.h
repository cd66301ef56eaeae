#pragma once

// One element of a parsed XML document. Texts are byte strings, never decoded. An element owns
// its children; destroying it destroys its subtree. Creating an element with a parent links it
// in as the parent's last child.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

class DOMElement;

// Called for each element of a walk; a non-zero result stops the walk and is returned.
using DOMTraverseCallback = int (*)(DOMElement* element, void* argument);

class DOMElement {
public:
    explicit DOMElement(DOMElement* parent = nullptr);
    virtual ~DOMElement();

    DOMElement(const DOMElement&) = delete;
    DOMElement& operator=(const DOMElement&) = delete;

    std::string GetName() const { return name_; }
    void SetName(std::string_view name) { name_ = name; }

    // Absent until text was seen.
    const std::optional<std::string>& Text() const { return text_; }
    void SetText(std::string_view text) { text_ = std::string(text); }

    // The attribute's value, or "" when there is no such attribute.
    void GetAttribute(std::string_view name, std::string& value) const;
    // Adds an attribute unless one of that name exists: the first value stays.
    void AddAttribute(std::string name, std::string value);
    void ClearAttributes() { attributes_.clear(); }
    const std::map<std::string, std::string, std::less<>>& Attributes() const { return attributes_; }

    DOMElement* Parent() const { return parent_; }
    DOMElement* NextSibling() const { return nextSibling_; }
    DOMElement* PrevSibling() const { return prevSibling_; }
    int Depth() const { return depth_; }
    std::size_t ChildCount() const { return children_.size(); }
    DOMElement* Child(std::size_t index) const { return children_[index].get(); }

    // A new element appended to this one's children.
    DOMElement* AddChild();

    // Depth-first, pre-order, this element first.
    int Traverse(DOMTraverseCallback callback, void* argument);

    // Forgets name, text, attributes and children (for a reload).
    void Clear();

private:
    std::string name_;
    std::optional<std::string> text_;
    int depth_ = 0;
    DOMElement* parent_ = nullptr;
    DOMElement* nextSibling_ = nullptr;
    DOMElement* prevSibling_ = nullptr;
    std::vector<std::unique_ptr<DOMElement>> children_;
    std::map<std::string, std::string, std::less<>> attributes_;
};

}  // namespace quarn
