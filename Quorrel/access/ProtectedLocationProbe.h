#pragma once

#include <expected>
#include <string_view>

#include "core/coverage/ScanAccessCheckOutcome.h"
#include "core/scanner/ScanIOControl.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/OpenatPath.h"

namespace quorrel {

// Can this process open and list one folder below a scan root, and if not, why not. Runs inside a
// scan I/O broker operation; `control` (may be null: never stops early) is polled between every
// two system calls, and a stop ends the probe as unavailable with every descriptor closed.
//
// The folder is reached from the root one component at a time without following a symbolic link
// (openatPath), so a link anywhere below the root (or a root that is a link) cannot redirect the
// probe; such a path, a path outside the root and a component that is not a folder are all
// unavailable. A path outside the root is refused before any system call.

// Opens `path` as a directory below `rootPath` ("." and ".." and trailing "/" standardised first).
std::expected<FileDescriptor, OpenatPathError> openDirectoryBelowRoot(std::string_view rootPath, std::string_view path,
                                                                      const ScanIOControl* control);

// What an error number says about access: EACCES is posixDenied (permissions, access control
// lists), EPERM protectedOrUnavailable (a mandatory control such as a security module), anything
// else unavailable.
ScanAccessCheckOutcome accessCheckOutcome(int errorNumber) noexcept;

// Opens the folder and reads its first entry: accessible when both work (an empty folder too),
// else the outcome of the first error.
ScanAccessCheckOutcome probeProtectedLocation(std::string_view rootPath, std::string_view path,
                                              const ScanIOControl* control);

}  // namespace quorrel
