#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/scanner/DirectoryEntry.h"
#include "core/scanner/DirectoryPageToken.h"
#include "core/scanner/DirectoryReadIssue.h"
#include "core/scanner/ScanIOControl.h"

namespace quorrel {

// One page of a directory listing.
struct DirectoryReadResult {
  static constexpr std::size_t maximumPageSize = 256;

  // In the order the file system listed them; "." and ".." never appear.
  std::vector<DirectoryEntry> entries;
  // Listing errors met while reading this page.
  std::vector<DirectoryReadIssue> issues;
  // Present when the page stopped because it was full; absent when the directory is exhausted or
  // the read was abandoned.
  std::shared_ptr<DirectoryPageToken> continuation;
};

// Reads one page of at most 256 entries, each described by an lstat relative to the open
// directory. Without a token it opens `directory` (a final symbolic link is not followed: the
// page then holds one ENOTDIR issue, so list a link's target by its resolved path); with one it
// continues that listing and ignores `directory`. A directory that cannot be opened or listed
// gives an issue with its errno, never an exception. Blocks in the file system: run it on a
// worker, where `control` tells when the read is abandoned; a heartbeat follows every entry.
DirectoryReadResult readDirectoryPage(const std::string& directory, std::shared_ptr<DirectoryPageToken> token,
                                      const ScanIOControl& control);

}  // namespace quorrel
