#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/index/builder/ScanBuilder.h"
#include "core/index/metadata/FileIdentityRegistry.h"
#include "core/index/tree/IndexNode.h"
#include "core/index/tree/IndexNodeView.h"
#include "core/index/tree/ScanComponentNamePool.h"
#include "core/scanner/ScanRecord.h"
#include "core/volume/actor/FolderPathTable.h"
#include "core/volume/actor/OwnersTableGrowth.h"
#include "core/volume/actor/ScannedOwnerSizes.h"
#include "platform/dispatch/ComputeExecutor.h"

namespace quorrel {

// The hard-link and directory bookkeeping of one tree: which name of each multiply linked file
// carries its size (the registry of owners and aliases) and where each directory lives by its
// identity. It is what lets the watch count a file once however its names come and go, and find
// a moved folder again. A scan builds a ledger beside its tree, and the live tree's is replaced
// when that tree is.
//
// Confined to the volume actor's queue. Where the live tree must be read (or a size moved to
// another name), the caller hands it in as a Tree.
class VolumeIdentityLedger {
 public:
  // What the ledger reads of the live tree (the scan builder's while one fills, else the index)
  // and the one change it makes there.
  class Tree {
   public:
    struct Item {
      std::optional<HardlinkID> identity;
      std::optional<NodeKind> kind;
    };
    virtual Item itemAt(std::string_view path) = 0;
    // The size of the file at `path` when it carries `identity`.
    virtual std::optional<std::int64_t> fileSize(const std::string& path, const HardlinkID& identity) = 0;
    // The files and directories at and below `path` in the index.
    virtual ScanBuilder::IndexedPaths indexedPaths(std::string_view path) = 0;
    // The file at `path` now carries `size`: the name that owns a shared file's size changed.
    virtual void chargeFile(const std::string& path, std::int64_t size) = 0;

   protected:
    ~Tree() = default;
  };

  VolumeIdentityLedger() = default;
  // An empty ledger for a tree on `primaryDevice`; the root directory is known when its identity is.
  VolumeIdentityLedger(std::optional<std::uint64_t> primaryDevice, std::weak_ptr<ScanComponentNamePool> namePool,
                       const std::string& rootPath, const std::optional<HardlinkID>& rootIdentity);
  // A large tree's ledger is freed on a worker.
  ~VolumeIdentityLedger();
  VolumeIdentityLedger(VolumeIdentityLedger&&) = default;
  VolumeIdentityLedger& operator=(VolumeIdentityLedger&&) = default;

  const FilesystemIdentityDomain& domain() const noexcept { return domain_; }
  const FileIdentityRegistry& registry() const noexcept { return registry_; }
  const FolderPathTable& directoryPaths() const noexcept { return directoryPaths_; }
  // Room for what `other` holds, for a ledger rebuilt beside it.
  void reserveLike(const VolumeIdentityLedger& other);
  // The scan is over: an owners' table still being made is not wanted, nor what the scan kept to
  // go faster (the first names it noted, the folders it confirmed).
  void scanFinished();

  // The directory is at `path` in `tree`.
  void storeDirectoryPath(Tree& tree, const HardlinkID& identity, const std::string& path);
  // Forgets the directory when `path` is where the ledger has it.
  void forgetDirectoryPath(const HardlinkID& identity, const std::string& path) { directoryPaths_.forget(identity, path); }
  std::optional<std::string> directoryPath(const HardlinkID& identity) const { return directoryPaths_.path(identity); }

  // A scanned record entering `builder`, whose ledger this is: the size to charge it, or nothing
  // when its identity cannot be settled. Files in `excluded` are charged nothing. With
  // `compactsSingleLinks`, the owner of a file with one link keeps no name.
  std::optional<std::int64_t> registerScanRecord(const ScanRecord& record, ScanBuilder& builder,
                                                 bool compactsSingleLinks,
                                                 const std::unordered_set<HardlinkID>& excluded = {});
  // Registers a scanned record and inserts it into `builder` with the size to charge it; false,
  // leaving it out, when its identity cannot be settled. A folder, or a file whose identity the
  // ledger has not met and whose name it keeps, goes in first: registered once it is in, it finds
  // its folder at the builder's cursor rather than by a walk from the root. Inline: a scan's batch
  // admits every record through it. `inLastInsertionFolder` as for ScanBuilder::insert.
  bool admitScanRecord(ScanRecord& record, ScanBuilder& builder, bool compactsSingleLinks,
                       bool inLastInsertionFolder = false) {
    // Nearly every record, settled before anything else is asked (a file known already goes on to
    // registerScanRecord, which finds out how).
    if (registeredNewCompactedOwner(record, compactsSingleLinks)) {
      insertNewCompactedOwner(record, builder, inLastInsertionFolder);
      return true;
    }
    return admitOtherScanRecord(record, builder, compactsSingleLinks, inLastInsertionFolder);
  }
  // Admits a batch of scanned records in order, as admitScanRecord does, leaving out each record
  // for which `skips(record)` holds; false when some record's identity could not be settled. A
  // record marked as lying in its predecessor's folder is inserted as such when that predecessor
  // went in just before it: not the first of the batch, which may follow any other edit.
  template <class Skips>
  bool admitScanRecords(std::span<ScanRecord> records, ScanBuilder& builder, bool compactsSingleLinks, Skips skips) {
    bool settled = true;
    bool previousInserted = false;
    for (std::size_t index = 0; index < records.size(); ++index) {
      const std::size_t ahead = index + kPrefetchDistance;
      if (ahead < records.size()) {
        records[ahead].prefetchPath();  // loaded before the builder compares it
      }
      if (const void* slot = ahead < records.size() ? probeStart(records[ahead], compactsSingleLinks) : nullptr) {
        __builtin_prefetch(slot);
      }
      ScanRecord& record = records[index];
      const bool skipped = skips(record);
      const bool inLastInsertionFolder = previousInserted && record.isInPreviousRecordsFolder();
      previousInserted = !skipped && admitScanRecord(record, builder, compactsSingleLinks, inLastInsertionFolder);
      if (!skipped && !previousInserted) {
        settled = false;
      }
    }
    return settled;
  }

  // Where each identity's names lie against the set of paths `within`.
  FileIdentityContainment containment(const HardlinkID& identity, const std::unordered_set<std::string>& within) const;

  // Live changes. A name of `identity` at `path` went away.
  FileIdentityRegistry::RemovalOutcome removeReference(Tree& tree, const HardlinkID& identity, const std::string& path);
  // The name that carries the size of a file with several names, when the ledger keeps it.
  std::optional<std::string> ownerPath(const HardlinkID& identity) const;
  // A regular file read at a path.
  struct ReconciledFile {
    std::int64_t charge = 0;  // the size to charge that name
    // When the path named another file before: the name that file's size is on now. It may show a
    // stale size or date, as a write through the path before it changed files was never read.
    std::optional<std::string> displacedFileName;
  };
  // A regular file read at `path`, or nothing when the bookkeeping is inconsistent (the caller
  // then asks for a full recovery).
  std::optional<ReconciledFile> reconcileFile(Tree& tree, const std::string& path, std::int64_t allocatedSize,
                                            const HardlinkID& identity, ScanFileLinkMultiplicity multiplicity,
                                            bool snapshotTier);
  // A folder moved from `oldPath` to `newPath` with everything below it.
  void moveFolder(Tree& tree, const HardlinkID& movedIdentity, const std::string& oldPath, const std::string& newPath);

  // A subtree rescan installed its records; `shared`: the file has names outside the subtree.
  void registerInstalledRecord(Tree& tree, const ScanRecord& record, bool shared, bool snapshotTier);
  // The sizes the live tree holds for files shared between a subtree and the rest of the tree.
  std::unordered_map<HardlinkID, std::int64_t> liveSharedFileSizes(Tree& tree,
                                                                   const std::unordered_set<HardlinkID>& shared) const;
  // Gives each shared file's size to the name that owns it now, the live size before the scanned.
  void settleSharedFiles(Tree& tree, const std::vector<ScanRecord>& records,
                         const std::unordered_set<HardlinkID>& shared,
                         const std::unordered_map<HardlinkID, std::int64_t>& liveSizes);

  // Owners without aliases are kept compactly; compaction walks them in batches, in identity order.
  std::vector<HardlinkID> compactionCandidates() const;
  void compactOwner(const HardlinkID& identity) { (void)registry_.compactOwner(identity); }

  // A scan that kept its single-link files' owners nameless is over, and `tree` is what it made:
  // the owners get their names from it, a batch at a time, so that the watch finds a file's name
  // when a further link to it appears. An owner that changed since (renamed, removed, relinked)
  // no longer keeps no name, and is left as it is.
  void beginNamingOwners(IndexNode tree);
  // Names the owners among the tree's next `files` items; false once the walk is over.
  bool nameOwners(std::size_t files);
  // Ends the walk, with the tree it held.
  void stopNamingOwners();

 private:
  // A ledger holding fewer names than this frees them where it ends, in well under a millisecond.
  static constexpr std::size_t kNamesFreedInPlace = 16 * 1024;
  // How many records ahead of the one admitted its slot is loaded: a load from memory takes a
  // fraction of a record's microseconds, and a few records leave room for quick ones.
  static constexpr std::size_t kPrefetchDistance = 4;
  // The table slot admitting `record` probes first, where it is worth loading ahead; else null.
  const void* probeStart(const ScanRecord& record, bool compactsSingleLinks) const noexcept {
    if (!record.hardlink) {
      return nullptr;
    }
    if (record.kind == NodeKind::directory) {
      return directoryPaths_.probeStart(*record.hardlink);
    }
    // A file that becomes a compacted owner probes the owners' table only in the rare run of
    // inodes that holds an owner kept by its folder: not worth a load ahead.
    const bool probesOwners =
        record.kind == NodeKind::file &&
        !(compactsSingleLinks && record.fileLinkMultiplicity() == ScanFileLinkMultiplicity::single);
    return probesOwners ? registry_.ownerProbeStart(*record.hardlink) : nullptr;
  }

  FileIdentityRegistry::PathReference pathReference(Tree& tree, std::string_view path) const;
  std::optional<std::string> resolve(const FileIdentityRegistry::PathReference& reference) const;
  FileIdentityRegistry::Resolver resolver() const;
  FileIdentityRegistry::PathReference builderPathReference(std::string_view path, ScanBuilder& builder);
  // The inode of the folder at `path` in `builder` when names below it are kept by it: the folder
  // is on the primary device and where the folder table has it.
  std::optional<std::uint64_t> builderFolderInode(std::string_view path, ScanBuilder& builder);
  // Inserts a record registeredNewCompactedOwner took, charged as the owner of its file.
  void insertNewCompactedOwner(ScanRecord& record, ScanBuilder& builder, bool inLastInsertionFolder);
  // admitScanRecord for a record registeredNewCompactedOwner did not take.
  bool admitOtherScanRecord(ScanRecord& record, ScanBuilder& builder, bool compactsSingleLinks,
                            bool inLastInsertionFolder);
  // Registers a file with one link, met for the first time, as an owner that keeps no name (one
  // insertion, as for nearly every record of a scan); false, with nothing changed, for any other
  // record or a file met before. Inline: asked for nearly every record of a scan.
  bool registeredNewCompactedOwner(const ScanRecord& record, bool compactsSingleLinks) {
    return compactsSingleLinks && record.kind == NodeKind::file && record.hardlink &&
           record.fileLinkMultiplicity() == ScanFileLinkMultiplicity::single &&
           registry_.registerCompactedOwner(*record.hardlink);
  }
  // The owner's slot of a file met for the first time whose name the ledger keeps: it goes into the
  // builder before it is named. Nothing for every other record.
  std::optional<FileIdentityRegistry::FirstOwnerClaim> claimFirstName(const ScanRecord& record,
                                                                      bool compactsSingleLinks) const;
  void restoreOwnerPath(Tree& tree, const std::string& path, const HardlinkID& identity,
                        ScanFileLinkMultiplicity multiplicity, bool snapshotTier);
  // A further scanned name of a file whose owner keeps its name, whose last component is
  // `ownerLeaf`: the size to charge it, or nothing when the owner's name cannot be resolved.
  std::optional<std::int64_t> registerFurtherName(const ScanRecord& record, ScanBuilder& builder,
                                                  std::string_view ownerLeaf);
  ScannedOwnerSizes::Stamp scannedOwnersStamp(const ScanBuilder& builder) const noexcept {
    return {&builder, builder.itemChangeCount(), directoryPaths_.changeCount()};
  }

  FilesystemIdentityDomain domain_;
  FileIdentityRegistry registry_;
  FolderPathTable directoryPaths_;
  OwnersTableGrowth ownersGrowth_{ComputeExecutor::shared()};
  // The sizes of the scan's first names of files with several names, dropped whenever an owner may
  // change.
  ScannedOwnerSizes scannedOwners_;
  // The folder builderFolderInode found last, while the builder and the folder table have changed
  // only by new items: a scan's files come folder by folder, so most ask about the folder the file
  // before them asked about.
  struct KeptFolder {
    std::string path;
    std::uint64_t inode = 0;
    ScannedOwnerSizes::Stamp stamp;
  };
  std::optional<KeptFolder> lastKeptFolder_;
  // The tree being walked to name owners, and the folders of it still to visit.
  struct OwnerNaming {
    struct Folder {
      IndexNodeView folder;
      std::size_t nextChild = 0;
    };
    IndexNode tree;
    std::vector<Folder> folders;
  };
  std::optional<OwnerNaming> ownerNaming_;
};

}  // namespace quorrel
