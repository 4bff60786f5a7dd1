#include "Quorrel/actions/DeleteQuarantine.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/format/LossyUTF8.h"
#include "platform/fs/DescriptorPath.h"
#include "platform/fs/ExclusiveRename.h"
#include "platform/fs/FilePath.h"
#include "platform/random/Uuid.h"

namespace quorrel {
namespace {

constexpr int kQuarantineFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::size_t kRecoveryNameBytes = 160;
constexpr int kRecoveryNameAttempts = 4;

ActionError systemError(int errorNumber, const char* operation, const std::string& path) {
  return ActionError::underlying(FileError::fromErrno(errorNumber, operation, path));
}

std::string shortenedFromStart(const std::string& name) {
  if (name.size() <= kRecoveryNameBytes) {
    return name;
  }
  std::size_t start = name.size() - kRecoveryNameBytes;
  if (isValidUTF8(name)) {
    while (start < name.size() && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80) {
      ++start;
    }
  }
  return name.substr(start);
}

}  // namespace

std::string recoveryItemName(const std::string& itemName, const std::string& uuid) {
  return "Recovered " + uuid + " - " + shortenedFromStart(itemName);
}

std::expected<DeleteQuarantine, ActionError> DeleteQuarantine::make(const std::string& targetPath, bool recoveryNamed,
                                                                    FileDescriptor parent) {
  if (hasEmbeddedNul(targetPath)) {
    return std::unexpected(systemError(EINVAL, "create a recovery folder for", targetPath));
  }
  const std::string standardized = standardizePath(absolutePath(targetPath));
  const std::string parentPath(deletingLastPathComponent(standardized));
  DeleteQuarantine quarantine;
  quarantine.originalPath_ = targetPath;
  quarantine.itemName_ = std::string(lastPathComponent(standardized));
  quarantine.directoryName_ = (recoveryNamed ? "Quorrel Recovery " : ".quorrel-delete-") + Uuid::random().text();
  quarantine.directoryPath_ = appendPathComponent(parentPath, quarantine.directoryName_);
  quarantine.itemPath_ = appendPathComponent(quarantine.directoryPath_, quarantine.itemName_);

  if (!parent.isOpen()) {
    parent = FileDescriptor(::open(parentPath.c_str(), kQuarantineFolderFlags));
    if (!parent.isOpen()) {
      return std::unexpected(systemError(errno, "open the folder", parentPath));
    }
  }
  if (::mkdirat(parent.get(), quarantine.directoryName_.c_str(), 0700) != 0) {
    return std::unexpected(systemError(errno, "create a recovery folder in", parentPath));
  }
  quarantine.directoryDescriptor_ = FileDescriptor(::openat(parent.get(), quarantine.directoryName_.c_str(), kQuarantineFolderFlags));
  if (!quarantine.directoryDescriptor_.isOpen()) {
    const int openError = errno;
    ::unlinkat(parent.get(), quarantine.directoryName_.c_str(), AT_REMOVEDIR);
    return std::unexpected(systemError(openError, "open the recovery folder", quarantine.directoryPath_));
  }
  quarantine.originalParentPath_ = descriptorPath(parent.get()).value_or(parentPath);
  quarantine.parentDescriptor_ = std::move(parent);
  return quarantine;
}

int DeleteQuarantine::stageItem() const {
  return renameExclusive(parentDescriptor_.get(), itemName_.c_str(), directoryDescriptor_.get(), itemName_.c_str());
}

std::expected<FileStat, FileError> DeleteQuarantine::statQuarantinedItem() const {
  return statAt(directoryDescriptor_.get(), itemName_.c_str());
}

QuarantineRestoration DeleteQuarantine::restoreItem(const std::optional<ActionTargetPrecondition>& expected) const {
  QuarantineRestoration result = moveBack(expected);
  removeDirectory();
  return result;
}

std::string DeleteQuarantine::currentParentPath() const {
  return descriptorPath(parentDescriptor_.get()).value_or(originalParentPath_);
}

// None when the item in the folder may be moved back; else why not.
std::optional<QuarantineRestoration> DeleteQuarantine::checkQuarantinedItem(
    const std::optional<ActionTargetPrecondition>& expected, const std::string& currentDirectory,
    const std::string& currentParent) const {
  const auto record = statQuarantinedItem();
  if (!record) {
    if (record.error().errorNumber == ENOENT) {
      return QuarantineRestoration{QuarantineRestoration::LocationUnknown{currentParent}};
    }
    return QuarantineRestoration{QuarantineRestoration::Failed{currentDirectory}};
  }
  if (expected && !expected->matchesIdentity(*record)) {
    return QuarantineRestoration{QuarantineRestoration::LocationUnknown{currentParent}};
  }
  return std::nullopt;
}

QuarantineRestoration DeleteQuarantine::moveBack(const std::optional<ActionTargetPrecondition>& expected) const {
  const std::string currentDirectory = descriptorPath(directoryDescriptor_.get()).value_or(directoryPath_);
  const std::string currentParent = currentParentPath();
  if (auto refusal = checkQuarantinedItem(expected, currentDirectory, currentParent)) {
    return *refusal;
  }
  const int renameError =
      renameExclusive(directoryDescriptor_.get(), itemName_.c_str(), parentDescriptor_.get(), itemName_.c_str());
  if (renameError == 0) {
    const std::string parentNow = currentParentPath();
    if (parentNow == originalParentPath_) {
      return {QuarantineRestoration::Original{}};
    }
    return {QuarantineRestoration::Recovered{appendPathComponent(parentNow, itemName_)}};
  }
  if (renameError != EEXIST) {
    return {QuarantineRestoration::Failed{currentDirectory}};
  }
  // The original name was taken meanwhile: the item comes back beside the newcomer.
  for (int attempt = 0; attempt < kRecoveryNameAttempts; ++attempt) {
    const std::string recoveryName = recoveryItemName(itemName_, Uuid::random().text());
    if (auto refusal = checkQuarantinedItem(expected, currentDirectory, currentParent)) {
      return *refusal;
    }
    const int error =
        renameExclusive(directoryDescriptor_.get(), itemName_.c_str(), parentDescriptor_.get(), recoveryName.c_str());
    if (error == 0) {
      return {QuarantineRestoration::Recovered{appendPathComponent(currentParentPath(), recoveryName)}};
    }
    if (error != EEXIST) {
      break;
    }
  }
  return {QuarantineRestoration::Failed{currentDirectory}};
}

void DeleteQuarantine::removeDirectory() const {
  struct stat held {};
  if (::fstat(directoryDescriptor_.get(), &held) != 0) {
    return;
  }
  const auto named = statAt(parentDescriptor_.get(), directoryName_.c_str());
  if (!named || !named->isDirectory() || named->device != held.st_dev || named->inode != held.st_ino) {
    return;
  }
  ::unlinkat(parentDescriptor_.get(), directoryName_.c_str(), AT_REMOVEDIR);
}

}  // namespace quorrel
