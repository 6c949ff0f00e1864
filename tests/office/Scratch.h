/*
 * Creates a uniquely named directory on construction and deletes it on destruction, so its paths
 * hold only while the object lives.
 */
#pragma once
// A temporary folder of the test's own, removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace pq::test {

class TScratch {
 public:
  explicit TScratch(const char* Prefix) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp overwrites the six X's in place.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + Prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TScratch() {
    std::error_code ec;
    // Passing ec keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& Name) const { return (path_ / Name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace pq::test
