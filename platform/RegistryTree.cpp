// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/RegistryTree.h"

#include <algorithm>

#include "platform/Registry.h"

namespace pq::platform {

namespace {

// Keeps registry keys as a tree of shared nodes and hands out key handles onto them. A path is
// split into parts, the walk goes down one child per part, and the node reached can be wrapped in
// a handle. Handle and tree share ownership, so a handle outlives the removal of its key; the
// node's deleted flag then makes its reads come back empty and its writes do nothing.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Flags every descendant too, because a handle looks only at its own node's flag and never at its
// ancestors.
void MarkDeleted(RegNode& node) {
  node.deleted = true;
  for (auto& child : node.children) MarkDeleted(*child);
}

class NodeKey final : public IRegistryKey {
 public:
  explicit NodeKey(std::shared_ptr<RegNode> node) : node_(std::move(node)) {}

  std::vector<std::string> SubKeyNames() const override {
    if (node_->deleted) return {};
    return node_->ChildNames();
  }
  std::optional<std::string> ReadString(const std::string& name) const override {
    const RegValue* v = Live() ? node_->FindValue(name) : nullptr;
    if (v == nullptr || !std::holds_alternative<std::string>(*v)) return std::nullopt;
    return std::get<std::string>(*v);
  }
  std::optional<std::int32_t> ReadInteger(const std::string& name) const override {
    const RegValue* v = Live() ? node_->FindValue(name) : nullptr;
    if (v == nullptr || !std::holds_alternative<std::int32_t>(*v)) return std::nullopt;
    return std::get<std::int32_t>(*v);
  }
  bool ValueExists(const std::string& name) const override {
    return Live() && node_->FindValue(name) != nullptr;
  }
  void WriteString(const std::string& name, const std::string& value) override {
    if (Live() && !node_->readOnly) node_->SetValue(name, value);
  }
  void WriteInteger(const std::string& name, std::int32_t value) override {
    if (Live() && !node_->readOnly) node_->SetValue(name, value);
  }

 private:
  bool Live() const { return !node_->deleted; }
  std::shared_ptr<RegNode> node_;
};

}  // namespace

bool SameRegName(std::string_view a, std::string_view b) {
  // The size test comes first so that std::equal cannot run past the end of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

std::shared_ptr<RegNode> RegNode::FindChild(std::string_view childName) const {
  for (const auto& c : children)
    if (SameRegName(c->name, childName)) return c;
  return nullptr;
}

// Does not look for a duplicate: FindChild returns the first match, so a second child of the same
// name would be hidden. WalkKeyPath calls this only after FindChild fails.
std::shared_ptr<RegNode> RegNode::AddChild(std::string childName) {
  auto child = std::make_shared<RegNode>();
  child->name = std::move(childName);
  children.push_back(child);
  return child;
}

// The pointer leads into the values vector, so it holds only until a SetValue appends.
const RegValue* RegNode::FindValue(std::string_view valueName) const {
  for (const auto& [n, v] : values)
    if (SameRegName(n, valueName)) return &v;
  return nullptr;
}

void RegNode::SetValue(const std::string& valueName, RegValue value) {
  for (auto& [n, v] : values) {
    if (SameRegName(n, valueName)) {
      // Overwriting in place keeps the value's position and the spelling it was first written
      // with; its type may change.
      v = std::move(value);
      return;
    }
  }
  values.emplace_back(valueName, std::move(value));
}

std::vector<std::string> RegNode::ChildNames() const {
  std::vector<std::string> names;
  names.reserve(children.size());
  for (const auto& c : children) names.push_back(c->name);
  return names;
}

bool RegNode::RemoveChild(std::string_view childName) {
  auto it = std::find_if(children.begin(), children.end(),
                         [&](const auto& c) { return SameRegName(c->name, childName); });
  if (it == children.end()) return false;
  // Must come before the erase, which drops the tree's reference and ends the iterator's use.
  MarkDeleted(**it);
  children.erase(it);
  return true;
}

std::shared_ptr<RegNode> RegNode::Clone() const {
  auto copy = std::make_shared<RegNode>();
  copy->name = name;
  copy->values = values;
  copy->deleted = deleted;
  copy->readOnly = readOnly;
  for (const auto& c : children) copy->children.push_back(c->Clone());
  return copy;
}

std::vector<std::string> SplitKeyPath(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // For "\A\\B" the parts found are empty, "A", empty and "B"; start then becomes 6, past the size
  // of 5, and the loop ends.
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::shared_ptr<RegNode> WalkKeyPath(const std::shared_ptr<RegNode>& node,
                                     const std::vector<std::string>& parts, bool create) {
  std::shared_ptr<RegNode> at = node;
  for (const auto& part : parts) {
    auto next = at->FindChild(part);
    if (!next) {
      // Added nodes start writable and childless, so a refusal can only come at the first missing
      // part, before the tree has changed.
      if (!create || at->readOnly) return nullptr;
      next = at->AddChild(part);
    }
    at = std::move(next);
  }
  return at;
}

std::unique_ptr<IRegistryKey> MakeNodeKey(std::shared_ptr<RegNode> node) {
  return std::make_unique<NodeKey>(std::move(node));
}

}  // namespace pq::platform
