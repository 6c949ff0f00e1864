// SPDX-License-Identifier: AGPL-3.0-or-later
#include "tests/support/MemoryRegistry.h"

namespace pq::platform {

// Both roots exist from the start, so every walk from Root has a node to begin at, even in a
// registry that no test has filled.
MemoryRegistry::MemoryRegistry() {
  roots_[0] = std::make_shared<RegNode>();
  roots_[1] = std::make_shared<RegNode>();
}

std::shared_ptr<RegNode>& MemoryRegistry::Root(RegRoot root) {
  // CurrentUser takes slot 0; any other root value falls to slot 1.
  return roots_[root == RegRoot::CurrentUser ? 0 : 1];
}

std::unique_ptr<IRegistryKey> MemoryRegistry::OpenKey(RegRoot root, const std::string& path,
                                                      bool create) {
  // Counted before the walk, so a lookup that finds no key counts too. DeleteKey and the filling
  // helpers walk the tree themselves and leave the count alone.
  ++openCount_;
  auto node = WalkKeyPath(Root(root), SplitKeyPath(path), create);
  if (!node) return nullptr;
  return MakeNodeKey(std::move(node));
}

bool MemoryRegistry::DeleteKey(RegRoot root, const std::string& path) {
  auto parts = SplitKeyPath(path);
  // A path without parts names the root itself, which has no parent to be removed from.
  if (parts.empty()) return false;
  const std::string last = parts.back();
  parts.pop_back();
  auto parent = WalkKeyPath(Root(root), parts, false);
  if (!parent) return false;
  auto child = parent->FindChild(last);
  // A read-only key refuses its deletion; only the flag of the key itself is looked at here, not
  // those of the keys below it.
  if (!child || child->readOnly) return false;
  return parent->RemoveChild(last);
}

void MemoryRegistry::SetString(RegRoot root, const std::string& path, const std::string& name,
                               const std::string& value) {
  WalkKeyPath(Root(root), SplitKeyPath(path), true)->SetValue(name, value);
}

void MemoryRegistry::SetInteger(RegRoot root, const std::string& path, const std::string& name,
                                std::int32_t value) {
  WalkKeyPath(Root(root), SplitKeyPath(path), true)->SetValue(name, value);
}

void MemoryRegistry::AddKey(RegRoot root, const std::string& path) {
  WalkKeyPath(Root(root), SplitKeyPath(path), true);
}

}  // namespace pq::platform
