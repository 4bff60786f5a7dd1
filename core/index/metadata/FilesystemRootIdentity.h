#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fs/FileStat.h"

namespace quorrel {

// The identity of a scan root as one opaque text, carried by every piece of optional metadata and
// every completeness statement so that results of one root are never taken for another's. One of
// three forms:
//   "volume:<uuid>|root-device:<dev>|root-inode:<ino>[|root-generation:<gen>]"
//   "device:<dev>|root-inode:<ino>[|root-generation:<gen>]"
//   "path:<standardised root path>"   (when the root could not be examined)
// Many item identities share one instance; equality and hashing go by the text alone.
class FilesystemRootIdentity {
 public:
  // Keeps the text unchanged (no validation).
  explicit FilesystemRootIdentity(std::string rawValue) : rawValue_(std::move(rawValue)) {}

  // Builds the volume form when the root was examined and a non-empty volume UUID is known, the
  // device form when it was examined without one, else the path form. Linux keeps no inode
  // generation, so our own texts never carry "|root-generation:".
  static std::shared_ptr<const FilesystemRootIdentity> make(std::string_view rootPath, const FileStat* rootStat,
                                                            const std::optional<std::string>& volumeUUIDString);

  const std::string& rawValue() const noexcept { return rawValue_; }

  friend bool operator==(const FilesystemRootIdentity&, const FilesystemRootIdentity&) = default;

 private:
  std::string rawValue_;
};

using SharedRootIdentity = std::shared_ptr<const FilesystemRootIdentity>;

}  // namespace quorrel

template <>
struct std::hash<quorrel::FilesystemRootIdentity> {
  std::size_t operator()(const quorrel::FilesystemRootIdentity& identity) const noexcept {
    return std::hash<std::string>{}(identity.rawValue());
  }
};
