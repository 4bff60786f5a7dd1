#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "platform/format/RawValueEnum.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FileError.h"

namespace quorrel {

// Opening a path beneath a root without ever following a symbolic link: the root is opened as a
// directory, then each component below it relative to its parent (openat) with O_NOFOLLOW and
// O_CLOEXEC, O_DIRECTORY for every folder. A link planted anywhere below the root (the last
// component included) makes the open fail instead of leading elsewhere, and each parent descriptor
// is closed as soon as its child is open, so a walk holds at most two at a time and none after it
// ends, whatever way it ends.

// What the last component must be.
enum class OpenatPathTarget {
  // A folder, opened with O_DIRECTORY like the others; the root itself is a valid target.
  directory,
  // An item strictly below the root, opened without O_DIRECTORY. O_NONBLOCK keeps a FIFO or
  // device that took a file's place from blocking the open; it changes nothing for regular files.
  file,
};

// How the root path itself is opened.
enum class OpenatPathRoot {
  asGiven,   // open(2) with O_NOFOLLOW: a root that is itself a link fails; links above it are followed
  resolved,  // realpath(3) first: the root may be reached through links, nothing below it may
};

enum class OpenatPathErrorCode {
  invalidPath,           // a path holds a NUL byte
  outsideRoot,           // the path is not the root nor below it
  pathIsRoot,            // a file was asked for and the path is the root itself
  cancelled,             // isActive answered false
  rootUnavailable,       // the root could not be resolved or opened as a directory
  symbolicLink,          // a component below the root is a symbolic link
  componentUnavailable,  // a component below the root could not be opened
};

template <>
struct RawValueNames<OpenatPathErrorCode> {
  static constexpr std::array<std::string_view, 7> names{
      "invalid_path",     "outside_root",  "path_is_root",          "cancelled",
      "root_unavailable", "symbolic_link", "component_unavailable",
  };
};

struct OpenatPathError {
  OpenatPathErrorCode code = OpenatPathErrorCode::componentUnavailable;
  // The errno and the path it concerns: the call's own for a failed call (ENOTDIR or ELOOP for a
  // link), EINVAL for invalidPath, outsideRoot and pathIsRoot, ECANCELED for cancelled.
  FileError cause;

  std::string_view codeText() const noexcept { return rawValue(code); }
  // A sentence for people naming the path, e.g. "“/r/a” is a symbolic link, which is not followed
  // below “/r”."
  std::string message() const;

  friend bool operator==(const OpenatPathError&, const OpenatPathError&) = default;
};

// Opens the entry `name` of the open folder `directoryFd` with `flags` (O_NOFOLLOW and O_CLOEXEC
// added), never through a symbolic link: openat2 with RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS
// where the kernel has it, else openat. A link at `name` fails with ELOOP (ENOTDIR when
// O_DIRECTORY is asked). EINTR is retried. -1 and errno on failure.
int openEntryBeneath(int directoryFd, const char* name, int flags);

// Opens `path` beneath `rootPath`. Both are made absolute and standardised first ("." and ".."
// resolved textually, so "/r/a/../../x" is outside "/r"); checks that need no system call come
// before any open. EINTR is retried. The caller owns the descriptor.
//
// `isActive` is asked before the first open and before and after every open; false ends the walk
// as `cancelled` with everything closed. An empty function never ends it.
std::expected<FileDescriptor, OpenatPathError> openatPath(std::string_view rootPath, std::string_view path,
                                                          OpenatPathTarget target = OpenatPathTarget::directory,
                                                          OpenatPathRoot root = OpenatPathRoot::asGiven,
                                                          const std::function<bool()>& isActive = {});

}  // namespace quorrel
