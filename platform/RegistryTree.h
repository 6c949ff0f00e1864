// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The tree of keys and values shared by the in-memory and the file-backed registry.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pq::platform {

using RegValue = std::variant<std::string, std::int32_t>;

struct RegNode {
  std::string name;
  std::vector<std::pair<std::string, RegValue>> values;  // in the order first written
  std::vector<std::shared_ptr<RegNode>> children;        // in the order created
  bool deleted = false;  // set on a whole subtree when it is deleted; open handles see it
  bool readOnly = false;

  std::shared_ptr<RegNode> FindChild(std::string_view childName) const;
  std::shared_ptr<RegNode> AddChild(std::string childName);
  const RegValue* FindValue(std::string_view valueName) const;
  void SetValue(const std::string& valueName, RegValue value);
  std::vector<std::string> ChildNames() const;
  // Detaches the child and marks its subtree deleted; false when absent.
  bool RemoveChild(std::string_view childName);
  std::shared_ptr<RegNode> Clone() const;
};

// ASCII case-insensitive comparison of key and value names.
bool SameRegName(std::string_view a, std::string_view b);

// "\Software\AFPL Ghostscript" -> {"Software", "AFPL Ghostscript"}; empty parts dropped.
std::vector<std::string> SplitKeyPath(std::string_view path);

// Walks down from node; null when a part is missing. With create, missing parts are
// added (null when a read-only node is in the way).
std::shared_ptr<RegNode> WalkKeyPath(const std::shared_ptr<RegNode>& node,
                                     const std::vector<std::string>& parts, bool create);

// A key handle onto a node of a tree that lives in memory.
class IRegistryKey;
std::unique_ptr<IRegistryKey> MakeNodeKey(std::shared_ptr<RegNode> node);

}  // namespace pq::platform
