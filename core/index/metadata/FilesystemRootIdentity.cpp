/*
 * Composes the text that identifies a scan root, from its stat and volume UUID when it was
 * examined, from its path otherwise.
 */
#include "core/index/metadata/FilesystemRootIdentity.h"

#include "platform/fs/FilePath.h"

namespace quorrel {

std::shared_ptr<const FilesystemRootIdentity> FilesystemRootIdentity::make(
    std::string_view rootPath, const FileStat* rootStat, const std::optional<std::string>& volumeUUIDString) {
  if (rootStat == nullptr) {
    return std::make_shared<const FilesystemRootIdentity>("path:" + standardizePath(absolutePath(rootPath)));
  }
  std::string text;
  // An empty UUID counts as none: device 5 and inode 2 then give "device:5|root-inode:2".
  if (volumeUUIDString && !volumeUUIDString->empty()) {
    text = "volume:" + *volumeUUIDString + "|root-device:";
  } else {
    text = "device:";
  }
  text += std::to_string(rootStat->device);
  text += "|root-inode:";
  text += std::to_string(rootStat->inode);
  return std::make_shared<const FilesystemRootIdentity>(std::move(text));
}

}  // namespace quorrel
