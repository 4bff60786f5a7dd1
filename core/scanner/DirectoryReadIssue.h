#pragma once

#include <string>

#include "platform/fs/FileError.h"

namespace quorrel {

// A listing error met while reading a directory: the path it concerns and the error.
struct DirectoryReadIssue {
  std::string path;
  FileError error;

  friend bool operator==(const DirectoryReadIssue&, const DirectoryReadIssue&) = default;
};

}  // namespace quorrel
