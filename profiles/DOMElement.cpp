/*
 * Builds and walks the element tree. AddChild constructs a child, whose constructor links it to
 * the parent's current last child, and then takes ownership of it; Traverse recurses over the
 * children in that same order.
 */
#include "profiles/DOMElement.h"

namespace quarn {

DOMElement::DOMElement(DOMElement* parent) : parent_(parent)
{
    if (parent) {
        depth_ = parent->depth_ + 1;
        if (!parent->children_.empty()) {
            DOMElement* last = parent->children_.back().get();
            last->nextSibling_ = this;
            prevSibling_ = last;
        }
    }
}

DOMElement::~DOMElement() = default;

void DOMElement::GetAttribute(std::string_view name, std::string& value) const
{
    const auto it = attributes_.find(name);
    value = it == attributes_.end() ? std::string() : it->second;
}

void DOMElement::AddAttribute(std::string name, std::string value)
{
    attributes_.emplace(std::move(name), std::move(value));
}

DOMElement* DOMElement::AddChild()
{
    // Constructed before the push because the constructor takes the back of children_ as its
    // previous sibling.
    auto child = std::make_unique<DOMElement>(this);
    children_.push_back(std::move(child));
    return children_.back().get();
}

int DOMElement::Traverse(DOMTraverseCallback callback, void* argument)
{
    if (const int result = callback(this, argument); result != 0) {
        return result;
    }
    for (const auto& child : children_) {
        if (const int result = child->Traverse(callback, argument); result != 0) {
            return result;
        }
    }
    return 0;
}

// Parent, sibling links and depth stay, so the element keeps its place in the tree; pointers to
// its descendants dangle afterwards.
void DOMElement::Clear()
{
    name_.clear();
    text_.reset();
    attributes_.clear();
    children_.clear();
}

}  // namespace quarn
