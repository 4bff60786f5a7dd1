#pragma once

#include <expected>
#include <functional>
#include <string>

#include "platform/fs/FileError.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// The installation's pseudonymous identity in one environment folder: "installation-id.sha256",
// 64 lower-case hexadecimal digits and nothing else (mode 0600). Any other content counts as no
// identity and is replaced. Blocking file calls: run it where a hang is bounded.
class AnalyticsIdentityStore {
 public:
  static constexpr const char* fileName = "installation-id.sha256";

  AnalyticsIdentityStore(std::string directory, std::function<Uuid()> uuid = Uuid::random)
      : directory_(std::move(directory)), uuid_(std::move(uuid)) {}

  // The stored identity, or a new one written in its place. Makes the folder (0700) first.
  std::expected<std::string, FileError> loadOrCreate() const;

  // Deletes the identity file (never what a symbolic link in its place points to); every error,
  // a missing file included, is ignored.
  void remove() const;

  const std::string& directory() const { return directory_; }

 private:
  std::string path() const { return directory_ + "/" + fileName; }

  std::string directory_;
  std::function<Uuid()> uuid_;
};

}  // namespace quorrel
