#include "Quorrel/actions/FilesystemActionTarget.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/fs/ExclusiveRename.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

constexpr int kTargetFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

FileDescriptor openFolderAt(int directory, const std::string& name) {
  return FileDescriptor(::openat(directory, name.c_str(), kTargetFolderFlags));
}

FileDescriptor duplicate(const FileDescriptor& descriptor) {
  return FileDescriptor(::fcntl(descriptor.get(), F_DUPFD_CLOEXEC, 0));
}

std::optional<FileStat> statDescriptor(const FileDescriptor& descriptor) {
  struct stat record {};
  if (::fstat(descriptor.get(), &record) != 0) {
    return std::nullopt;
  }
  return FileStat::fromStat(record);
}

}  // namespace

FilesystemActionTarget::FilesystemActionTarget(std::string targetPath, std::string rootPath, std::string itemName)
    : targetPath_(std::move(targetPath)), rootPath_(std::move(rootPath)), itemName_(std::move(itemName)) {}

std::expected<FilesystemActionTarget, ActionError> FilesystemActionTarget::open(std::string_view rootPath,
                                                                                const std::string& targetPath) {
  const auto outside = [&] { return std::unexpected(ActionError::pathOutsideRoot(targetPath, std::string(rootPath))); };
  if (hasEmbeddedNul(rootPath) || hasEmbeddedNul(targetPath)) {
    return outside();
  }
  const std::string root = standardizePath(absolutePath(rootPath));
  const std::vector<std::string> rootComponents = pathComponents(root);
  const std::vector<std::string> targetComponents = pathComponents(standardizePath(absolutePath(targetPath)));
  if (targetComponents.size() < rootComponents.size() ||
      !std::equal(rootComponents.begin(), rootComponents.end(), targetComponents.begin())) {
    return outside();
  }
  if (targetComponents.size() == rootComponents.size()) {
    return std::unexpected(ActionError::targetIsScanRoot(targetPath, std::string(rootPath)));
  }

  FilesystemActionTarget target(targetPath, root, targetComponents.back());
  target.rootDescriptor_ = FileDescriptor(::open(root.c_str(), kTargetFolderFlags));
  if (!target.rootDescriptor_.isOpen()) {
    return outside();
  }
  FileDescriptor current = duplicate(target.rootDescriptor_);
  if (!current.isOpen()) {
    return outside();
  }
  for (std::size_t index = rootComponents.size(); index + 1 < targetComponents.size(); ++index) {
    FileDescriptor next = openFolderAt(current.get(), targetComponents[index]);
    current.reset();
    const std::optional<FileStat> identity = next.isOpen() ? statDescriptor(next) : std::nullopt;
    if (!identity) {
      return outside();
    }
    target.ancestors_.push_back({targetComponents[index], *identity});
    current = std::move(next);
  }
  target.parentDescriptor_ = std::move(current);
  return target;
}

std::expected<FilesystemActionTarget, ActionError> FilesystemActionTarget::openExternal(const std::string& path) {
  const std::string standardized = standardizePath(absolutePath(path));
  if (hasEmbeddedNul(path) || standardized == "/") {
    return std::unexpected(ActionError::targetMissing(path));
  }
  const std::string parent(deletingLastPathComponent(standardized));
  FilesystemActionTarget target(standardized, parent, std::string(lastPathComponent(standardized)));
  target.parentDescriptor_ = FileDescriptor(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!target.parentDescriptor_.isOpen()) {
    return std::unexpected(ActionError::targetMissing(path));
  }
  target.rootDescriptor_ = duplicate(target.parentDescriptor_);
  if (!target.rootDescriptor_.isOpen()) {
    return std::unexpected(ActionError::targetMissing(path));
  }
  return target;
}

std::expected<void, ActionError> FilesystemActionTarget::verifyAncestors() const {
  const auto outside = [&] { return std::unexpected(ActionError::pathOutsideRoot(targetPath_, rootPath_)); };
  FileDescriptor current = duplicate(rootDescriptor_);
  if (!current.isOpen()) {
    return outside();
  }
  for (const Ancestor& ancestor : ancestors_) {
    FileDescriptor next = openFolderAt(current.get(), ancestor.name);
    current.reset();
    const std::optional<FileStat> identity = next.isOpen() ? statDescriptor(next) : std::nullopt;
    if (!identity || identity->device != ancestor.identity.device || identity->inode != ancestor.identity.inode) {
      return outside();
    }
    current = std::move(next);
  }
  return {};
}

std::optional<FileStat> FilesystemActionTarget::statItem() const {
  if (!parentDescriptor_.isOpen()) {
    return std::nullopt;
  }
  auto record = statAt(parentDescriptor_.get(), itemName_.c_str());
  return record ? std::optional<FileStat>(*record) : std::nullopt;
}

int FilesystemActionTarget::renameExclusivelyFrom(const std::string& absolutePath) const {
  return renameExclusive(AT_FDCWD, absolutePath.c_str(), parentDescriptor_.get(), itemName_.c_str());
}

int FilesystemActionTarget::renameExclusivelyFrom(const FilesystemActionTarget& source) const {
  return renameExclusive(source.parentDescriptor_.get(), source.itemName_.c_str(), parentDescriptor_.get(),
                         itemName_.c_str());
}

}  // namespace quorrel
