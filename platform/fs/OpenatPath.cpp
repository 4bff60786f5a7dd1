/*
 * Opens a file or directory below a root folder one name at a time and refuses a symbolic link at
 * each step of the way down. openatPath first checks both paths as text, then opens the root and
 * hands its descriptor to a ComponentWalk, which opens each child relative to its parent. As a
 * step starts from an open descriptor, renaming a folder higher up does not divert the walk. The
 * isActive callback is asked between steps; an empty one means that the walk cannot be cancelled.
 */
#include "platform/fs/OpenatPath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/format/LossyUTF8.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/RealPath.h"

namespace quorrel {
namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC;
// O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, and O_NOCTTY keeps a
// terminal from becoming the controlling one. Nothing here demands a regular file: a directory
// opens with these flags too.
constexpr int kFileFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
constexpr const char* kOpenOperation = "open";

std::unexpected<OpenatPathError> failure(OpenatPathErrorCode code, int errorNumber, std::string path) {
  return std::unexpected(OpenatPathError{code, FileError::fromErrno(errorNumber, kOpenOperation, std::move(path))});
}

int openRetrying(int directory, const char* name, int flags) {
  // The root may be an absolute path, which RESOLVE_BENEATH would refuse, so it goes through plain
  // openat.
  if (directory == AT_FDCWD) {
    int descriptor = -1;
    do {
      descriptor = ::openat(directory, name, flags);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
  }
  return openEntryBeneath(directory, name, flags);
}

// Cleared once the kernel (or a seccomp filter) turned openat2 away, so that later opens go
// straight to openat.
std::atomic<bool> kernelHasOpenat2{true};

// Used after an open has failed, to choose the error code. If the look itself fails, the entry
// does not count as a link.
bool isSymbolicLinkAt(int directory, const char* name) {
  struct stat status {};
  return fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

// The walk from an open root down through `components`, each joined to `shownPath` for errors.
class ComponentWalk {
 public:
  ComponentWalk(FileDescriptor root, std::string rootPath, OpenatPathTarget target,
                const std::function<bool()>& isActive)
      : current_(std::move(root)), shownPath_(std::move(rootPath)), target_(target), isActive_(isActive) {}

  // For a file target "a" and "b" of a/b/c are opened as directories and "c" with the file flags.
  // An empty list returns the root's own descriptor. The descriptor is moved out, so a walk serves
  // for one descent.
  std::expected<FileDescriptor, OpenatPathError> descend(const std::vector<std::string>& components) {
    for (std::size_t index = 0; index < components.size(); ++index) {
      const bool last = index + 1 == components.size();
      const int flags = last && target_ == OpenatPathTarget::file ? kFileFlags : kDirectoryFlags;
      if (auto step = open(components[index], flags); !step) {
        return std::unexpected(std::move(step.error()));
      }
    }
    return std::move(current_);
  }

 private:
  bool active() const { return !isActive_ || isActive_(); }

  // Replaces the current descriptor by that of its child `name`; the parent is closed either way.
  std::expected<void, OpenatPathError> open(const std::string& name, int flags) {
    // Extended before anything can fail, so that an error names the component it concerns.
    shownPath_ = appendPathComponent(shownPath_, name);
    if (!active()) {
      return failure(OpenatPathErrorCode::cancelled, ECANCELED, shownPath_);
    }
    FileDescriptor child(openRetrying(current_.get(), name.c_str(), flags));
    // Saved at once: the look for a link and the closing of the parent may both change errno.
    const int error = errno;
    // O_NOFOLLOW answers ELOOP for a final link, O_DIRECTORY answers ENOTDIR first: only a look at
    // the entry tells a link from a plain file in the way.
    const bool link =
        !child.isOpen() && (error == ELOOP || error == ENOTDIR) && isSymbolicLinkAt(current_.get(), name.c_str());
    // This closes the parent, so it has to come after the look for a link, which still needs that
    // descriptor. A failed open leaves the walk holding nothing.
    current_ = std::move(child);
    // Asked again because an open can take long. Cancellation takes precedence over a failure of
    // the open, and a child that did open is closed with the walk.
    if (!active()) {
      return failure(OpenatPathErrorCode::cancelled, ECANCELED, shownPath_);
    }
    if (!current_.isOpen()) {
      return failure(link ? OpenatPathErrorCode::symbolicLink : OpenatPathErrorCode::componentUnavailable, error,
                     shownPath_);
    }
    return {};
  }

  FileDescriptor current_;
  std::string shownPath_;
  OpenatPathTarget target_;
  // A reference: the callback must outlive the walk.
  const std::function<bool()>& isActive_;
};

}  // namespace

// Opens existing entries: no creation mode is passed on either route, so `flags` must not hold
// O_CREAT. `name` should be a single component, because on the openat route O_NOFOLLOW governs
// just the last one.
int openEntryBeneath(int directoryFd, const char* name, int flags) {
  flags |= O_NOFOLLOW | O_CLOEXEC;
  long descriptor = -1;
  if (kernelHasOpenat2.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    // Refuses paths that leave the directory and links in any component, including the magic links
    // of /proc.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    do {
      descriptor = ::syscall(SYS_openat2, directoryFd, name, &how, sizeof how);
    } while (descriptor < 0 && errno == EINTR);
    // Other errors, such as ELOOP for a link, are the answer to this open and go back to the
    // caller.
    if (descriptor >= 0 || (errno != ENOSYS && errno != EPERM)) {
      return static_cast<int>(descriptor);
    }
    // Relaxed order is enough, as the flag guards no other data; a thread that still reads true
    // merely makes one more attempt.
    kernelHasOpenat2.store(false, std::memory_order_relaxed);
  }
  do {
    descriptor = ::openat(directoryFd, name, flags);
  } while (descriptor < 0 && errno == EINTR);
  return static_cast<int>(descriptor);
}

std::string OpenatPathError::message() const {
  const std::string shown = lossyUTF8(cause.path);
  // The checks made in this code supply their own EINVAL or ECANCELED, whose system description
  // would tell a person little, so they get their own sentences. The two unavailable cases carry a
  // real errno and use its text.
  switch (code) {
    case OpenatPathErrorCode::invalidPath:
      return fmt::format("\u201C{}\u201D holds a NUL byte and cannot be opened.", shown);
    case OpenatPathErrorCode::outsideRoot:
      return fmt::format("\u201C{}\u201D does not lie below the folder it was to be opened in.", shown);
    case OpenatPathErrorCode::pathIsRoot:
      return fmt::format("\u201C{}\u201D is the folder itself, not an item below it.", shown);
    case OpenatPathErrorCode::cancelled:
      return fmt::format("Opening \u201C{}\u201D was stopped before it finished.", shown);
    case OpenatPathErrorCode::symbolicLink:
      return fmt::format("\u201C{}\u201D is a symbolic link, which is never followed here.", shown);
    case OpenatPathErrorCode::rootUnavailable:
    case OpenatPathErrorCode::componentUnavailable:
      return cause.message();
  }
  return cause.message();
}

std::expected<FileDescriptor, OpenatPathError> openatPath(std::string_view rootPath, std::string_view path,
                                                          OpenatPathTarget target, OpenatPathRoot root,
                                                          const std::function<bool()>& isActive) {
  if (hasEmbeddedNul(rootPath) || hasEmbeddedNul(path)) {
    return failure(OpenatPathErrorCode::invalidPath, EINVAL, std::string(hasEmbeddedNul(path) ? path : rootPath));
  }
  // Made absolute first, so that a leading ".." has something to cancel: "../x" in /w becomes
  // "/w/../x" and then "/x".
  const std::string standardRoot = standardizePath(absolutePath(rootPath));
  const std::string standardPath = standardizePath(absolutePath(path));
  if (isActive && !isActive()) {
    return failure(OpenatPathErrorCode::cancelled, ECANCELED, standardPath);
  }
  if (!isPathInside(standardPath, standardRoot)) {
    return failure(OpenatPathErrorCode::outsideRoot, EINVAL, standardPath);
  }
  // isPathInside has shown that the root is a prefix. "/srv" taken off "/srv/a/b" leaves "/a/b",
  // and the splitter drops the empty piece before the slash.
  const std::vector<std::string> components =
      pathComponents(std::string_view(standardPath).substr(standardRoot.size()));
  // For a directory target the root itself is a valid answer.
  if (components.empty() && target == OpenatPathTarget::file) {
    return failure(OpenatPathErrorCode::pathIsRoot, EINVAL, standardPath);
  }

  // Only the path that is opened may change below; errors go on showing the root as the caller's
  // path gave it.
  std::string openedRoot = standardRoot;
  if (root == OpenatPathRoot::resolved) {
    auto resolved = resolveRealPath(standardRoot);
    if (!resolved) {
      return failure(OpenatPathErrorCode::rootUnavailable, resolved.error().errorNumber, standardRoot);
    }
    openedRoot = std::move(*resolved);
  }
  FileDescriptor rootDescriptor(openRetrying(AT_FDCWD, openedRoot.c_str(), kDirectoryFlags));
  if (!rootDescriptor.isOpen()) {
    const int error = errno;
    return failure(OpenatPathErrorCode::rootUnavailable, error, standardRoot);
  }
  if (isActive && !isActive()) {
    return failure(OpenatPathErrorCode::cancelled, ECANCELED, standardRoot);
  }
  return ComponentWalk(std::move(rootDescriptor), standardRoot, target, isActive).descend(components);
}

}  // namespace quorrel
