/*
 * Collects the facts about a scan root through a series of blocking file system calls, then judges
 * them in a separate step that does no I/O. probe() looks at the control between the calls and,
 * once it is inactive, gives up everything learned so far for a placeholder, so a half-filled
 * probe is not returned. validationFailure() turns the facts into the first failure that applies.
 */
#include "core/scanner/ScanRootProbe.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/scanner/FilesystemPathNamespace.h"
#include "core/scanner/Scanner.h"
#include "platform/fs/FileStat.h"
#include "platform/fs/VolumeProperties.h"

namespace quorrel {
namespace {

// Has no lookup error and isDirectory false, so validationFailure() would reject it as not a
// directory.
ScanRootProbe placeholder(const std::string& path) {
  ScanRootProbe probe;
  probe.resolvedPath = path;
  return probe;
}

ScanTerminalResult failure(std::string reason, ScanFailureCategory category = ScanFailureCategory::other) {
  return {ScanCompletion::failed(std::move(reason)), category};
}

}  // namespace

ScanRootProbe ScanRootProbe::probe(const std::string& path, const ScanIOControl& control) {
  ScanRootProbe probe = placeholder(path);
  // Existence follows a symbolic link, so a link to a directory counts as a directory.
  const auto followed = statPath(path, FollowLinks::yes);
  if (!control.active()) {
    return placeholder(path);
  }
  if (!followed) {
    probe.lookupError = followed.error();
  }
  probe.isDirectory = followed && followed->isDirectory();
  struct stat rootStat {};
  // lstat does not follow a link, so the device and isSymlink describe the root entry itself,
  // while isDirectory above describes the link's target. If this call fails, deviceID stays
  // absent.
  const bool hasRootStat = ::lstat(path.c_str(), &rootStat) == 0;
  if (!control.active()) {
    return placeholder(path);
  }
  std::optional<std::string> volumeUUIDString;
  // Tests whether the answer is known, not whether it is yes: a volume known to be remote stores
  // false and still has its UUID read.
  if (const auto isLocal = isVolumeLocal(path)) {
    probe.volumeIsLocal = *isLocal;
    volumeUUIDString = volumeUUID(path);
  }
  std::optional<FileStat> fileStat;
  if (hasRootStat) {
    fileStat = FileStat::fromStat(rootStat);
    probe.deviceID = static_cast<std::uint64_t>(rootStat.st_dev);
    probe.isSymlink = S_ISLNK(rootStat.st_mode);
  }
  // Points into the local fileStat, or is null when lstat failed. The identity is made first
  // because the evidence is built from it.
  const FileStat* statPointer = fileStat ? &*fileStat : nullptr;
  probe.metadataRootIdentity = FilesystemRootIdentity::make(path, statPointer, volumeUUIDString);
  probe.rootIdentityEvidence =
      FilesystemRootIdentityEvidence::make(probe.metadataRootIdentity, statPointer, volumeUUIDString);
  if (!control.active()) {
    return placeholder(path);
  }
  probe.resolvedPath = resolvedRealPath(path);
  if (!control.active()) {
    return placeholder(path);
  }
  return probe;
}

std::optional<ScanTerminalResult> ScanRootProbe::validationFailure(
    const std::string& rootPath, std::optional<std::uint64_t> rootDeviceID,
    const std::optional<FilesystemRootIdentityEvidence>& expectedEvidence) const {
  if (lookupError) {
    // Only a root that is not there "does not exist"; a refusal on the way to it, a loop of
    // links or an overlong name is said as it is.
    if (lookupError->errorNumber == ENOENT || lookupError->errorNumber == ENOTDIR) {
      // ENOTDIR means that a component on the way is not a directory, as with "/a/file/x" where
      // "file" is a regular file.
      return failure("scan root does not exist: " + rootPath);
    }
    return failure("cannot look up scan root: " + lookupError->message());
  }
  if (!isDirectory) {
    return failure("scan root is not a directory: " + rootPath);
  }
  if (!rootDeviceID) {
    return failure(std::string(Scanner::rootFilesystemIdentityUnavailableReason),
                   ScanFailureCategory::rootFilesystemIdentityUnavailable);
  }
  // The directory test above has to come first: a placeholder holds no evidence to dereference and
  // is turned away there. Without expected evidence the identity is not compared.
  if (expectedEvidence && !rootIdentityEvidence->isCompatible(*expectedEvidence)) {
    return failure(std::string(Scanner::rootIdentityChangedReason), ScanFailureCategory::rootIdentityChanged);
  }
  return std::nullopt;
}

}  // namespace quorrel
