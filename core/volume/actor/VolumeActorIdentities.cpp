#include "core/volume/actor/VolumeActor.h"

namespace quorrel {

VolumeActor::LiveIdentityTree::Item VolumeActor::LiveIdentityTree::itemAt(std::string_view path) {
  return actor_.indexedIdentity(path);
}

std::optional<std::int64_t> VolumeActor::LiveIdentityTree::fileSize(const std::string& path,
                                                                    const HardlinkID& identity) {
  if (actor_.initialScan_.builder()) {
    return actor_.initialScan_.builder()->fileSize(path, identity);
  }
  const std::optional<IndexNodeView> node = actor_.indexNodeAt(path);
  if (!node || node->kind() != NodeKind::file || node->filesystemIdentity() != identity) {
    return std::nullopt;
  }
  return node->size();
}

ScanBuilder::IndexedPaths VolumeActor::LiveIdentityTree::indexedPaths(std::string_view path) {
  return actor_.indexedPathsInIndex(path);
}

void VolumeActor::LiveIdentityTree::chargeFile(const std::string& path, std::int64_t size) {
  actor_.upsertIndexedItem(path, size);
}

bool VolumeActor::recordInitialScanIdentities(std::span<ScanRecord> records) {
  // A record the watch already wrote a newer state for is left out. Single-link files' owners are
  // named once a watched scan is complete, off the scan's serial path (scheduleOwnerNaming).
  const auto fenced = [this](const ScanRecord& record) { return initialScan_.overlay().isFenced(record.path); };
  return !identities_.admitScanRecords(records, *initialScan_.builder(), true, fenced);
}

}  // namespace quorrel
