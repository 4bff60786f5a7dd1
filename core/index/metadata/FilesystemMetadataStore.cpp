/*
 * Keeps the metadata of one tree: a copy-on-write table of records and node bindings, the root
 * identity they share, and counts of observations. Changes go through table_.mutate(), which
 * copies a table shared with a snapshot, so several methods look with a plain read first.
 * Operations that can remove the last record end with dropRootIdentityIfEmpty(), and the next
 * record filed then sets the root anew.
 */
#include "core/index/metadata/FilesystemMetadataStore.h"

#include <vector>

namespace quorrel {

FilesystemMetadataStore::FilesystemMetadataStore(const IndexNode* rootStorage, SharedItemMetadata rootMetadata,
                                                 FilesystemMetadataCapturePolicy capturePolicy)
    : capturePolicy_(capturePolicy) {
  if (rootStorage == nullptr) {
    return;
  }
  if (rootMetadata) {
    // A given root record is counted and bound together, so the observation and association counts
    // both start at 1.
    recordObservation(FilesystemMetadataCaptureDisposition::captured);
    associate(rootMetadata, *rootStorage);
  } else {
    recordObservation(capturePolicy_.uncapturedDisposition());
  }
}

void FilesystemMetadataStore::reserve(std::size_t records, std::size_t bindings) {
  table_.mutate().reserve(records, bindings);
}

void FilesystemMetadataStore::releaseSpareRoom() {
  // A table shared with a publication is copied first, and a copy holds no spare room.
  if (table_->hasSpareRoom()) {
    table_.mutate().shrinkToFit();
  }
}

FilesystemMetadataCaptureDisposition FilesystemMetadataStore::recordObservation(
    FilesystemMetadataCaptureDisposition disposition) {
  ++observationCount_;
  switch (disposition) {
    case FilesystemMetadataCaptureDisposition::unavailable:
      ++unavailableObservationCount_;
      break;
    case FilesystemMetadataCaptureDisposition::policyDisabled:
      ++policyDisabledObservationCount_;
      break;
    case FilesystemMetadataCaptureDisposition::budgetExceeded:
      ++budgetExceededObservationCount_;
      break;
    // Captured observations raise the total but have no counter of their own: coverage() reports
    // the table's bindings instead.
    case FilesystemMetadataCaptureDisposition::captured:
      break;
  }
  return disposition;
}

SharedItemMetadata FilesystemMetadataStore::metadata(IndexNodeView node) const {
  return table_->metadata(node.storage());
}

void FilesystemMetadataStore::associate(const SharedItemMetadata& record, IndexNodeView node) {
  // The first record filed decides the root identity; later ones are rebound to it.
  if (!rootIdentity_) {
    rootIdentity_ = record->identity.sharedRootIdentity;
  }
  // A scan's records already carry the store's root identity: filed as they are, with no copy of
  // the pointer (two atomic steps a record).
  if (record->identity.sharedRootIdentity == rootIdentity_) {
    table_.mutate().bind(node.storage(), record);
    return;
  }
  table_.mutate().bind(node.storage(), FilesystemItemMetadata::rebound(record, rootIdentity_));
}

void FilesystemMetadataStore::dropRootIdentityIfEmpty() {
  if (table_->recordCount() == 0) {
    rootIdentity_.reset();
  }
}

void FilesystemMetadataStore::transferAssociation(IndexNodeView oldNode, IndexNodeView newNode) {
  // Checked before mutate(), so a node without a binding does not make a shared table copy itself.
  if (oldNode.isSameNode(newNode) || !table_->slotOf(oldNode.storage())) {
    return;
  }
  table_.mutate().transfer(oldNode.storage(), newNode.storage(), oldNode.kind() == newNode.kind());
  // A move between different kinds releases the binding, which may have been the last one.
  dropRootIdentityIfEmpty();
}

void FilesystemMetadataStore::transferAssociations(IndexNodeView oldRoot, IndexNodeView newRoot,
                                                   std::span<const std::string> components) {
  transferAssociation(oldRoot, newRoot);
  std::optional<IndexNodeView> oldNode = oldRoot;
  std::optional<IndexNodeView> newNode = newRoot;
  for (const std::string& component : components) {
    // Goes down one path in both trees, so siblings keep their bindings. For components a and b
    // the pairs are the roots, a, and a/b; the walk ends at the first name either tree lacks.
    oldNode = oldNode->children().find(component);
    newNode = newNode->children().find(component);
    if (!oldNode || !newNode) {
      return;
    }
    transferAssociation(*oldNode, *newNode);
  }
}

void FilesystemMetadataStore::removeAssociations(IndexNodeView subtree) {
  std::vector<IndexNodeView> pending{subtree};
  // An explicit stack keeps deep trees off the call stack, and the walk ends early once the table
  // has nothing left to unbind.
  while (!pending.empty() && !table_->empty()) {
    const IndexNodeView node = pending.back();
    pending.pop_back();
    if (table_->slotOf(node.storage())) {
      table_.mutate().unbind(node.storage());
    }
    for (const IndexNodeView child : node.children()) {
      pending.push_back(child);
    }
  }
  dropRootIdentityIfEmpty();
}

FilesystemMetadataSnapshot FilesystemMetadataStore::snapshot() {
  ++snapshotCreationCount_;
  return {rootIdentity_, table_, coverage()};
}

// A table is whole by construction (every record bound, every binding with its record), so taking
// the snapshot's needs no rebuilding.
void FilesystemMetadataStore::replace(const FilesystemMetadataSnapshot& snapshot) {
  ++snapshotReplacementRebuildCount_;
  table_ = snapshot.table;
  rootIdentity_ = snapshot.rootIdentity;
  // A snapshot may name a root while its table is empty; the identity is then dropped to keep the
  // store's rule.
  dropRootIdentityIfEmpty();
  capturePolicy_ = snapshot.coverage.policy;
  // The snapshot's captured count is not taken over, as coverage() derives it from the table.
  observationCount_ = snapshot.coverage.observationCount;
  unavailableObservationCount_ = snapshot.coverage.unavailableObservationCount;
  policyDisabledObservationCount_ = snapshot.coverage.policyDisabledObservationCount;
  budgetExceededObservationCount_ = snapshot.coverage.budgetExceededObservationCount;
}

void FilesystemMetadataStore::merge(const FilesystemMetadataSnapshot& snapshot) {
  // Returns before the counts are added, so observations in the coverage of a snapshot with an
  // empty table are left out too.
  if (snapshot.table->empty()) {
    return;
  }
  if (!rootIdentity_) {
    rootIdentity_ = snapshot.rootIdentity;
  }
  // Roots match by value, not by instance. If both are absent the merge goes on, and the first
  // record visited supplies the identity.
  const bool sameRoot = rootIdentity_ && snapshot.rootIdentity
                            ? *rootIdentity_ == *snapshot.rootIdentity
                            : rootIdentity_ == nullptr && snapshot.rootIdentity == nullptr;
  if (!sameRoot) {
    return;
  }
  snapshot.table->forEachBinding(
      [&](const IndexNodeStorage& node, SharedItemMetadata record) {
        if (!rootIdentity_) {
          rootIdentity_ = record->identity.sharedRootIdentity;
        }
        // A record whose key is already filed replaces the store's, and a node already bound moves
        // to the new key.
        table_.mutate().bind(node, FilesystemItemMetadata::rebound(record, rootIdentity_));
      });
  observationCount_ += snapshot.coverage.observationCount;
  unavailableObservationCount_ += snapshot.coverage.unavailableObservationCount;
  policyDisabledObservationCount_ += snapshot.coverage.policyDisabledObservationCount;
  budgetExceededObservationCount_ += snapshot.coverage.budgetExceededObservationCount;
}

FilesystemMetadataCoverage FilesystemMetadataStore::coverage() const {
  // The values are positional, so their order must follow the fields of
  // FilesystemMetadataCoverage.
  return {capturePolicy_,
          observationCount_,
          associationCount(),
          unavailableObservationCount_,
          policyDisabledObservationCount_,
          budgetExceededObservationCount_};
}

}  // namespace quorrel
