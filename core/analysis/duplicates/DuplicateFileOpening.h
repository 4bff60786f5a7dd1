#pragma once

#include <expected>
#include <functional>
#include <string>

#include "core/analysis/duplicates/records/DuplicateFileReaderError.h"
#include "core/analysis/duplicates/records/DuplicatePathObservation.h"
#include "platform/fs/FileDescriptor.h"

namespace quorrel {

// The two ways the production duplicate readers open a file, both read-only and close-on-exec.

// Opens `path` beneath `accessRootPath` without following any link below the root (the root
// itself is resolved with realpath): metadataUnavailable for a path outside the root, a link or
// any failed open; notRegularFile for the root itself.
std::expected<FileDescriptor, DuplicateFileReaderError> openDuplicateFileBeneathRoot(const std::string& path,
                                                                                     const std::string& accessRootPath);

// Opens the observation's file (beneath its access root when it has one, else by its path with no
// final link followed) and accepts it only while it is still the observed version: a regular file
// with the same device, inode, size, modification and change times. Otherwise metadataUnavailable.
std::expected<FileDescriptor, DuplicateFileReaderError> openVerifiedDuplicateDescriptor(
    const DuplicatePathObservation& observation);

// Whether the caller's cancellation check asks the reader to stop; an empty check never does.
inline bool duplicateReadCancelled(const std::function<bool()>& isCancelled) { return isCancelled && isCancelled(); }

}  // namespace quorrel
