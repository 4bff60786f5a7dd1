/*
 * Finds out whether a folder below a scan root can be listed by doing it: open it, wrap the
 * descriptor in a directory stream, read one entry. The error number of the first step that fails
 * becomes the outcome. A stopped control yields the same outcome as a folder that is missing.
 */
#include "Quorrel/access/ProtectedLocationProbe.h"

#include <dirent.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace quorrel {
namespace {

bool isStopped(const ScanIOControl* control) {
  return control != nullptr && !control->active();
}

struct DirectoryStreamCloser {
  void operator()(DIR* stream) const { closedir(stream); }
};

}  // namespace

std::expected<FileDescriptor, OpenatPathError> openDirectoryBelowRoot(std::string_view rootPath, std::string_view path,
                                                                      const ScanIOControl* control) {
  std::function<bool()> isActive;
  if (control != nullptr) {
    isActive = [control] { return control->active(); };
  }
  return openatPath(rootPath, path, OpenatPathTarget::directory, OpenatPathRoot::asGiven, isActive);
}

ScanAccessCheckOutcome accessCheckOutcome(int errorNumber) noexcept {
  switch (errorNumber) {
    case EACCES: return ScanAccessCheckOutcome::posixDenied;
    case EPERM: return ScanAccessCheckOutcome::protectedOrUnavailable;
    default: return ScanAccessCheckOutcome::unavailable;
  }
}

ScanAccessCheckOutcome probeProtectedLocation(std::string_view rootPath, std::string_view path,
                                              const ScanIOControl* control) {
  if (isStopped(control)) {
    return ScanAccessCheckOutcome::unavailable;
  }
  auto opened = openDirectoryBelowRoot(rootPath, path, control);
  if (!opened) {
    return accessCheckOutcome(opened.error().cause.errorNumber);
  }
  if (isStopped(control)) {
    return ScanAccessCheckOutcome::unavailable;
  }
  // fdopendir takes over the descriptor only on success, so `opened` must keep it until then to
  // close it on failure.
  const std::unique_ptr<DIR, DirectoryStreamCloser> stream(fdopendir(opened->get()));
  if (!stream) {
    return accessCheckOutcome(errno);
  }
  opened->release();  // the stream owns it now
  if (isStopped(control)) {
    return ScanAccessCheckOutcome::unavailable;
  }
  // readdir returns null at the end of a folder and on an error alike; only errno, cleared first,
  // tells them apart.
  errno = 0;
  readdir(stream.get());
  const int error = errno;
  return error == 0 ? ScanAccessCheckOutcome::accessible : accessCheckOutcome(error);
}

}  // namespace quorrel
