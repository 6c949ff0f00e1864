// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/FileRegistry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/DataRoot.h"
#include "platform/GhostscriptView.h"

namespace pq::platform {

namespace fs = std::filesystem;

namespace {

// Keeps a registry of keys and values in one text file. ParseRegistryStore and FormatRegistryStore
// turn the text into trees and back. FileRegistry caches nothing: ReadNode loads the file at each
// call and may lay a computed Ghostscript subtree over its copy, while Modify loads, changes and
// saves the whole store under a folder lock, without that subtree. FileKey remembers only a root
// and a path and goes through these two for its reads and writes, so it sees changes made since it
// was opened.
constexpr const char* kRootNames[] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
constexpr const char* kHeader =
    "; Pelquin Writer registry. One [key] section each; values are \"name\"=\"text\" or\n"
    "; \"name\"=dword:hex. Escapes: \\\\ \\\" \\xHH in texts, %HH in key names.\n";

// Writing and deleting are refused at this key and below it, since the view's content is computed
// and would hide whatever was stored there.
bool IsViewPath(RegRoot root, const std::vector<std::string>& parts) {
  return root == RegRoot::LocalMachine && parts.size() >= 2 && SameRegName(parts[0], "Software") &&
         SameRegName(parts[1], "AFPL Ghostscript");
}

// Keys whose contents the view changes: the root, "Software" and the view's own subtree.
bool TouchesView(RegRoot root, const std::vector<std::string>& parts) {
  if (root != RegRoot::LocalMachine) return false;
  if (parts.empty()) return true;
  if (!SameRegName(parts[0], "Software")) return false;
  // "Software" itself qualifies because its list of subkeys includes the view; "Software\Other"
  // does not, which spares building the view for it.
  return parts.size() == 1 || SameRegName(parts[1], "AFPL Ghostscript");
}

char Hex(int v) { return "0123456789abcdef"[v & 15]; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string QuoteText(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    // A text a"b is written as "a\"b" and a line feed as \x0a, so a value stays on one line, as
    // the line by line parser needs.
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += Hex(c >> 4);
      out += Hex(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Reads a quoted text at text[pos]; advances pos past the closing quote.
std::optional<std::string> UnquoteText(const std::string& text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] != '"') return std::nullopt;
  std::string out;
  for (++pos; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++pos >= text.size()) return std::nullopt;
    c = text[pos];
    if (c == '\\' || c == '"') {
      out += c;
    } else if (c == 'x' && pos + 2 < text.size() && HexValue(text[pos + 1]) >= 0 &&
               HexValue(text[pos + 2]) >= 0) {
      // pos stands on the x: \x41 gives 4 * 16 + 1 = 65, and moving by 2 leaves the last digit for
      // the loop's own step.
      out += static_cast<char>(HexValue(text[pos + 1]) * 16 + HexValue(text[pos + 2]));
      pos += 2;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::string EscapeKeyName(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    // A backslash separates keys in a path and a percent sign starts an escape, so both are
    // encoded: the name A\B becomes A%5cB, one key instead of two.
    if (c < 0x20 || c == 0x7f || c == '%' || c == '\\') {
      out += '%';
      out += Hex(c >> 4);
      out += Hex(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::string> UnescapeKeyName(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size() || HexValue(s[i + 1]) < 0 || HexValue(s[i + 2]) < 0) return std::nullopt;
    out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
    i += 2;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

void FormatNode(const RegNode& node, const std::string& path, std::string& out) {
  // A key with neither values nor subkeys needs a section of its own; the others are
  // implied by their subkeys' sections, which keep the order.
  if (!node.values.empty() || node.children.empty()) out += "\n[" + path + "]\n";
  for (const auto& [name, value] : node.values) {
    out += name.empty() ? std::string("@") : QuoteText(name);
    out += '=';
    if (const auto* s = std::get_if<std::string>(&value)) {
      out += QuoteText(*s);
    } else {
      char buf[16];
      // The cast to unsigned writes the two's complement bits: -1 becomes dword:ffffffff, which
      // the parser turns back into -1.
      std::snprintf(buf, sizeof buf, "dword:%08x",
                    static_cast<unsigned>(std::get<std::int32_t>(value)));
      out += buf;
    }
    out += '\n';
  }
  for (const auto& child : node.children)
    FormatNode(*child, path + "\\" + EscapeKeyName(child->name), out);
}

enum class LoadState { Ok, Missing, Bad };

struct Loaded {
  LoadState state = LoadState::Missing;
  RegistryTrees trees;
};

// Tells a file that is not there from one that cannot be opened, read or parsed. Both come back
// with default trees, but Bad makes Modify set the old file aside before saving.
Loaded LoadStore(const std::string& path) {
  Loaded result;
  if (path.empty()) return result;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::error_code ec;
    result.state = fs::exists(path, ec) ? LoadState::Bad : LoadState::Missing;
    return result;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  if (in.bad()) {
    result.state = LoadState::Bad;
    return result;
  }
  auto parsed = ParseRegistryStore(buf.str());
  if (!parsed) {
    result.state = LoadState::Bad;
    return result;
  }
  result.state = LoadState::Ok;
  result.trees = std::move(*parsed);
  return result;
}

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The text goes to a temporary file in the same folder, is synced, and only then renamed over the
// store, so a reader finds either the old or the new content. A failed write, sync, close or
// rename leaves the old store in place and removes the temporary file.
bool SaveStore(const std::string& path, const RegistryTrees& trees) {
  std::string tmp = path + ".XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  bool ok = WriteAll(fd, FormatRegistryStore(trees)) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

// Holds an exclusive lock on the store's folder for one read-change-write.
class FolderLock {
 public:
  // The lock sits on the folder rather than the store file, because SaveStore replaces that file
  // by a rename and a lock on the old one would no longer hold back others. It waits as long as
  // another holder has it.
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    // Closing the descriptor also releases the lock.
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

std::shared_ptr<RegNode>& TreeOf(RegistryTrees& trees, RegRoot root) {
  return root == RegRoot::CurrentUser ? trees.currentUser : trees.localMachine;
}

// Holds a reference to its registry, which must outlive it, and no node. If the key is deleted
// meanwhile, reads behave as for an empty key.
class FileKey final : public IRegistryKey {
 public:
  FileKey(FileRegistry& owner, RegRoot root, std::vector<std::string> parts)
      : owner_(owner), root_(root), parts_(std::move(parts)) {}

  std::vector<std::string> SubKeyNames() const override {
    auto node = owner_.ReadNode(root_, parts_);
    return node ? node->ChildNames() : std::vector<std::string>{};
  }
  std::optional<std::string> ReadString(const std::string& name) const override {
    auto node = owner_.ReadNode(root_, parts_);
    const RegValue* v = node ? node->FindValue(name) : nullptr;
    // A value of the other type reads as missing; it is not converted.
    if (v == nullptr || !std::holds_alternative<std::string>(*v)) return std::nullopt;
    return std::get<std::string>(*v);
  }
  std::optional<std::int32_t> ReadInteger(const std::string& name) const override {
    auto node = owner_.ReadNode(root_, parts_);
    const RegValue* v = node ? node->FindValue(name) : nullptr;
    if (v == nullptr || !std::holds_alternative<std::int32_t>(*v)) return std::nullopt;
    return std::get<std::int32_t>(*v);
  }
  bool ValueExists(const std::string& name) const override {
    auto node = owner_.ReadNode(root_, parts_);
    return node && node->FindValue(name) != nullptr;
  }
  // The store keeps no values on a root itself.
  void WriteString(const std::string& name, const std::string& value) override {
    if (parts_.empty()) return;
    // With createKey false, a write does not bring back a key that was deleted after it was
    // opened, apart from HKEY_LOCAL_MACHINE\Software, which Modify creates anyway.
    owner_.Modify(
        root_, parts_,
        [&](RegNode& key) {
          key.SetValue(name, value);
          return true;
        },
        false);
  }
  void WriteInteger(const std::string& name, std::int32_t value) override {
    if (parts_.empty()) return;
    owner_.Modify(
        root_, parts_,
        [&](RegNode& key) {
          key.SetValue(name, value);
          return true;
        },
        false);
  }

 private:
  FileRegistry& owner_;
  RegRoot root_;
  std::vector<std::string> parts_;
};

}  // namespace

std::string FormatRegistryStore(const RegistryTrees& trees) {
  std::string out = kHeader;
  const std::shared_ptr<RegNode>* roots[] = {&trees.currentUser, &trees.localMachine};
  for (int r = 0; r < 2; ++r) {
    const RegNode& root = **roots[r];
    // Starts at the children: values on a root itself are not written, and the parser refuses a
    // section that names only a root.
    for (const auto& child : root.children)
      FormatNode(*child, std::string(kRootNames[r]) + "\\" + EscapeKeyName(child->name), out);
  }
  return out;
}

std::optional<RegistryTrees> ParseRegistryStore(const std::string& text) {
  RegistryTrees trees;
  std::shared_ptr<RegNode> current;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return std::nullopt;
      std::string path = line.substr(1, line.size() - 2);
      std::vector<std::string> raw = SplitKeyPath(path);
      if (raw.size() < 2 || path.find("\\\\") != std::string::npos) return std::nullopt;
      std::shared_ptr<RegNode> root;
      if (raw[0] == kRootNames[0])
        root = trees.currentUser;
      else if (raw[0] == kRootNames[1])
        root = trees.localMachine;
      else
        return std::nullopt;
      std::vector<std::string> parts;
      for (std::size_t i = 1; i < raw.size(); ++i) {
        auto name = UnescapeKeyName(raw[i]);
        if (!name) return std::nullopt;
        parts.push_back(std::move(*name));
      }
      // Creates the parents too, since FormatNode writes no section for a key that has only
      // subkeys.
      current = WalkKeyPath(root, parts, true);
      continue;
    }
    // A value line before the first section belongs to no key and fails the whole parse.
    if (!current) return std::nullopt;
    std::size_t pos = 0;
    std::string name;
    if (line[0] == '@') {
      pos = 1;
    } else {
      auto n = UnquoteText(line, pos);
      if (!n) return std::nullopt;
      name = std::move(*n);
    }
    if (pos >= line.size() || line[pos] != '=') return std::nullopt;
    ++pos;
    if (line.compare(pos, 6, "dword:") == 0) {
      std::string hex = line.substr(pos + 6);
      // Eight hex digits are the most that fit the 32 bits of v; fewer are read as they stand, so
      // dword:1f gives 31.
      if (hex.empty() || hex.size() > 8) return std::nullopt;
      std::uint32_t v = 0;
      for (char c : hex) {
        int h = HexValue(c);
        if (h < 0) return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(h);
      }
      current->SetValue(name, static_cast<std::int32_t>(v));
    } else {
      auto value = UnquoteText(line, pos);
      if (!value || pos != line.size()) return std::nullopt;
      current->SetValue(name, std::move(*value));
    }
  }
  return trees;
}

FileRegistry::FileRegistry(std::function<std::string()> storePath,
                           std::function<std::shared_ptr<RegNode>()> ghostscriptView)
    : storePath_(std::move(storePath)), ghostscriptView_(std::move(ghostscriptView)) {}

// Gives the node from a copy loaded for this call, or null when the path is not there. It takes no
// lock, as SaveStore swaps whole files.
std::shared_ptr<RegNode> FileRegistry::ReadNode(RegRoot root,
                                                const std::vector<std::string>& parts) {
  Loaded loaded = LoadStore(storePath_ ? storePath_() : std::string());
  std::shared_ptr<RegNode> tree = TreeOf(loaded.trees, root);
  if (TouchesView(root, parts) && ghostscriptView_) {
    if (auto view = ghostscriptView_()) {
      // The view owns "Software\AFPL Ghostscript"; whatever the store says there is hidden.
      auto software = WalkKeyPath(tree, {"Software"}, true);
      // The stored child must go before the view is added, or the key could have two children of
      // that name. The change touches only the loaded copy and is not saved from here.
      software->RemoveChild("AFPL Ghostscript");
      software->children.push_back(view);
    }
  }
  return WalkKeyPath(tree, parts, false);
}

bool FileRegistry::Modify(RegRoot root, const std::vector<std::string>& parts,
                          const std::function<bool(RegNode& key)>& change, bool createKey) {
  if (IsViewPath(root, parts)) return false;
  const std::string path = storePath_ ? storePath_() : std::string();
  if (path.empty()) return false;
  const fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Taken before the load and held until return: two writers that loaded the same state would
  // otherwise each save it, and one change would be lost.
  FolderLock lock(folder.string());
  Loaded loaded = LoadStore(path);
  // HKEY_LOCAL_MACHINE\Software may exist only through the view; writing there makes
  // it real in the store.
  const bool viewParent =
      root == RegRoot::LocalMachine && parts.size() == 1 && SameRegName(parts[0], "Software");
  auto node = WalkKeyPath(TreeOf(loaded.trees, root), parts, createKey || viewParent);
  // A false from change, or a missing key, ends here with the store file untouched.
  if (!node || !change(*node)) return false;
  if (loaded.state == LoadState::Bad) {
    // Keep what could not be read rather than overwrite it.
    fs::rename(path, path + ".bad", ec);
    if (ec) fs::copy_file(path, path + ".bad", fs::copy_options::overwrite_existing, ec);
  }
  return SaveStore(path, loaded.trees);
}

std::unique_ptr<IRegistryKey> FileRegistry::OpenKey(RegRoot root, const std::string& path,
                                                    bool create) {
  auto parts = SplitKeyPath(path);
  // Reading first lets a key be opened that exists only through the view, where Modify would
  // refuse.
  if (ReadNode(root, parts)) return std::make_unique<FileKey>(*this, root, std::move(parts));
  if (!create) return nullptr;
  // The change does nothing itself; returning true makes Modify save the store with the new key in
  // it.
  if (!Modify(
          root, parts, [](RegNode&) { return true; }, true))
    return nullptr;
  return std::make_unique<FileKey>(*this, root, std::move(parts));
}

bool FileRegistry::DeleteKey(RegRoot root, const std::string& path) {
  auto parts = SplitKeyPath(path);
  if (parts.empty() || IsViewPath(root, parts)) return false;
  const std::string last = parts.back();
  parts.pop_back();
  // Works on the parent, so deleting a key whose parent is not in the store returns false without
  // saving.
  return Modify(
      root, parts, [&](RegNode& parent) { return parent.RemoveChild(last); }, false);
}

std::string DefaultRegistryStorePath() {
  auto root = DataRoot();
  // An empty path stands for no store: reads then find nothing stored and Modify refuses.
  if (!root) return {};
  return (fs::path(*root) / "PDF" / "registry.ini").string();
}

IRegistry& SystemRegistry() {
  // Both arguments are functions run when needed rather than once, so the registry itself caches
  // neither the path nor the view. The static is built on the first call.
  static FileRegistry registry(DefaultRegistryStorePath, [] {
    return GhostscriptSoftwareNode(FindGhostscriptLibraries(LinkerLibraryFolders()));
  });
  return registry;
}

}  // namespace pq::platform
