#pragma once

#include <string>
#include <variant>

#include "Quorrel/access/VolumeInfo.h"

namespace quorrel {

// What a path names, as the coordinator's path resolver found it.
struct CoordinatorFilesystemPathResolution {
  // An existing directory, described as a scan source.
  struct Directory {
    VolumeInfo volume;
    friend bool operator==(const Directory&, const Directory&) = default;
  };
  // Something that exists but is no directory.
  struct File {
    std::string canonicalPath;
    friend bool operator==(const File&, const File&) = default;
  };
  // Nothing exists there.
  struct Missing {
    std::string canonicalPath;
    friend bool operator==(const Missing&, const Missing&) = default;
  };
  // No answer: the deadline passed, the request was cancelled or no worker was free.
  struct Unavailable {
    std::string canonicalPath;
    friend bool operator==(const Unavailable&, const Unavailable&) = default;
  };

  std::variant<Directory, File, Missing, Unavailable> value;

  // The path it names: a directory's real root, else the path it carries.
  std::string path() const {
    if (const auto* directory = std::get_if<Directory>(&value)) {
      return directory->volume.rootURL;
    }
    return std::visit(
        [](const auto& other) {
          if constexpr (requires { other.canonicalPath; }) {
            return other.canonicalPath;
          } else {
            return std::string();
          }
        },
        value);
  }

  // Equal in case and payload; directories compare by their root alone.
  friend bool operator==(const CoordinatorFilesystemPathResolution&,
                         const CoordinatorFilesystemPathResolution&) = default;
};

}  // namespace quorrel
