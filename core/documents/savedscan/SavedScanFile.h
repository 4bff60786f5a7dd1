#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "core/documents/savedscan/SavedScanCodecError.h"
#include "platform/fs/FileDescriptor.h"

namespace quorrel {

// Opens the saved scan at `path` for reading, which may have come from anywhere: read-only,
// without following a symbolic link in the last component (one in an earlier component is
// followed), without blocking (a named pipe is not waited on) and closed on exec. Fails with
// unsupportedFileType for a symbolic link or anything but a regular file, with inputTooLarge
// (limitBytes = `maximumBytes`) for a file larger than that, before a byte is read, and with the
// FileError of open or fstat otherwise. The descriptor is closed on every failure after the open.
std::expected<FileDescriptor, SavedScanCodecError> readSavedScanFile(const std::string& path,
                                                                      std::int64_t maximumBytes);

// Reads the open file to its end in reads of at most 64 KiB, never more than `maximumBytes` + 1
// bytes in all: a file that grew past the limit after it was opened fails with inputTooLarge.
// A read error is the FileError of read, naming `path`.
std::expected<std::string, SavedScanCodecError> readSavedScanBytes(const FileDescriptor& file, const std::string& path,
                                                                   std::int64_t maximumBytes);

}  // namespace quorrel
