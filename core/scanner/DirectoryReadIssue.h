#pragma once

#include <string>

#include "platform/fs/FileError.h"

namespace quorrel {

// What the error of a directory that could not be listed says was tried.
inline constexpr char directoryListingOperation[] = "list the contents of";

// A listing error met while reading a directory: the path it concerns and the error.
struct DirectoryReadIssue {
  std::string path;
  FileError error;

  friend bool operator==(const DirectoryReadIssue&, const DirectoryReadIssue&) = default;
};

}  // namespace quorrel
