// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Passwords come from files only their owner can read, never from a command
// line or a settings file that others may see.
#include <stdexcept>
#include <string>

namespace pq::platform {

class SecretFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The first line of File, without its line end. Raises SecretFileError (the
// message names the file) when it cannot be read, is not a regular file,
// belongs to another user, or may be read by its group or others.
std::string ReadSecretFile(const std::string& File);

}  // namespace pq::platform
