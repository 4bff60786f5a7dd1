#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/index/metadata/CopyOnWrite.h"
#include "core/index/metadata/FilesystemItemMetadata.h"
#include "core/coverage/records/FilesystemMetadataCaptureDisposition.h"
#include "core/coverage/records/FilesystemMetadataCapturePolicy.h"
#include "core/coverage/records/FilesystemMetadataCoverage.h"
#include "core/index/metadata/FilesystemMetadataKey.h"
#include "core/index/metadata/FilesystemMetadataSnapshot.h"
#include "core/index/metadata/FilesystemMetadataTable.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// The optional metadata of one tree's nodes. Records are filed under keys derived from their
// identities (device and inode where known, else path and scan generation), and nodes are bound
// to keys by node identity, so hard links to one inode share one record. Bound nodes are held by
// the store: a node's identity cannot be taken over by another node while it is bound (a bound
// node is therefore never edited in place; edits copy it and move the binding explicitly).
// The store also counts every observation by its capture disposition.
//
// Kept between operations: every record is bound and every binding has a record (the table keeps
// both); the root identity is present exactly while there are records, and every record carries
// it. One owner, no lock.
class FilesystemMetadataStore {
 public:
  // An empty store with the policy. With a root node, one observation is recorded for it: captured
  // (and the record bound to it) when a root record is given, else the policy's disposition for an
  // item whose capture was not attempted.
  FilesystemMetadataStore(const IndexNode* rootStorage, SharedItemMetadata rootMetadata,
                          FilesystemMetadataCapturePolicy capturePolicy);

  // Counts the observation; answers the same disposition.
  FilesystemMetadataCaptureDisposition recordObservation(FilesystemMetadataCaptureDisposition disposition);

  // Makes room for `records` records and `bindings` bindings, as a rescan expects its previous tree's.
  void reserve(std::size_t records, std::size_t bindings);
  // Gives back the room the records grew into beyond what they hold, for a finished scan's store
  // (up to a fifth of its memory, which the tree keeps for as long as it lives).
  void releaseSpareRoom();

  SharedItemMetadata metadata(IndexNodeView node) const;
  // Files the record (rebound to the store's root identity) and binds the node to its key.
  void associate(const SharedItemMetadata& record, IndexNodeView node);
  // Moves the old node's binding to the new node; a binding that would move between nodes of
  // different kinds is released instead.
  void transferAssociation(IndexNodeView oldNode, IndexNodeView newNode);
  // Moves the bindings of the two roots and of each pair of nodes along `components`.
  void transferAssociations(IndexNodeView oldRoot, IndexNodeView newRoot, std::span<const std::string> components);
  // Unbinds the node and every node below it.
  void removeAssociations(IndexNodeView subtree);

  FilesystemMetadataSnapshot snapshot();
  // The store's content becomes the snapshot's, rebuilt: unbound records and bindings without a
  // record are dropped and the counts recomputed.
  void replace(const FilesystemMetadataSnapshot& snapshot);
  // Adds the snapshot's records, bindings and observation counts (nothing for an empty snapshot,
  // nor for one of another root identity).
  void merge(const FilesystemMetadataSnapshot& snapshot);

  FilesystemMetadataCoverage coverage() const;
  const SharedRootIdentity& rootIdentity() const noexcept { return rootIdentity_; }
  const FilesystemMetadataCapturePolicy& capturePolicy() const noexcept { return capturePolicy_; }
  std::size_t recordCount() const noexcept { return table_->recordCount(); }
  std::int64_t associationCount() const noexcept { return static_cast<std::int64_t>(table_->bindingCount()); }
  // How many nodes are bound to the key (0 when none).
  std::int64_t bindingCount(const FilesystemMetadataKey& key) const { return table_->bindingCount(key); }
  bool hasMultipleReferenceEntry(const FilesystemMetadataKey& key) const { return bindingCount(key) >= 2; }
  std::int64_t fallbackPathKeyCount() const noexcept { return table_->pathKeyCount(); }
  std::uint64_t fallbackPathKeyUTF8ByteCount() const noexcept { return table_->pathKeyUTF8ByteCount(); }
  std::uint64_t fallbackPathKeyEstimatedBytes() const noexcept { return table_->pathKeyEstimatedBytes(); }
  std::int64_t snapshotCreationCount() const noexcept { return snapshotCreationCount_; }
  std::int64_t snapshotReplacementRebuildCount() const noexcept { return snapshotReplacementRebuildCount_; }

 private:
  // Forgets the root identity once the last record is gone.
  void dropRootIdentityIfEmpty();

  SharedRootIdentity rootIdentity_;
  CopyOnWrite<FilesystemMetadataTable> table_;
  FilesystemMetadataCapturePolicy capturePolicy_;
  std::int64_t observationCount_ = 0;
  std::int64_t unavailableObservationCount_ = 0;
  std::int64_t policyDisabledObservationCount_ = 0;
  std::int64_t budgetExceededObservationCount_ = 0;
  std::int64_t snapshotCreationCount_ = 0;
  std::int64_t snapshotReplacementRebuildCount_ = 0;
};

}  // namespace quorrel
