/*
 * Feeds scan records and watch changes to a VolumeIdentityLedger and checks that a file with
 * several names is charged under one of them, that folders are found by their identity, and that
 * owners follow moves and removals. The scan tests pair the ledger with a ScanBuilder that has the
 * same name pool and root. The watch tests use MapTree, a plain map, and tell the ledger of a file
 * before the map changes; a moved folder goes the other way round, map first. The last test joins
 * the two: a scan leaves owners nameless, and they are named in batches while watch changes arrive
 * in between.
 */
#include "core/volume/actor/VolumeIdentityLedger.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quorrel {
namespace {

using Removal = FileIdentityRegistry::RemovalOutcome::Kind;

// The first field is the same 1 that the ledgers here are built with, so files and folders differ
// by their number alone. Number 1 is the root.
HardlinkID inode(std::uint64_t number) { return {1, number}; }

// A live tree held as a map of paths.
class MapTree final : public VolumeIdentityLedger::Tree {
 public:
  struct Entry {
    HardlinkID identity;
    NodeKind kind = NodeKind::file;
    std::int64_t size = 0;
  };

  Item itemAt(std::string_view path) override {
    // The map compares std::string keys only, so a string_view has to be copied into a string for
    // the lookup.
    const auto found = entries.find(std::string(path));
    return found == entries.end() ? Item{} : Item{found->second.identity, found->second.kind};
  }
  std::optional<std::int64_t> fileSize(const std::string& path, const HardlinkID& identity) override {
    const auto found = entries.find(path);
    // A size is given only if the path still names the very file asked about. A folder, or another
    // file that took the path, gives nullopt and not a wrong size.
    if (found == entries.end() || found->second.kind != NodeKind::file || found->second.identity != identity) {
      return std::nullopt;
    }
    return found->second.size;
  }
  ScanBuilder::IndexedPaths indexedPaths(std::string_view path) override {
    ScanBuilder::IndexedPaths paths;
    for (const auto& [entryPath, entry] : entries) {
      // The added slash keeps siblings out: for /r/old it takes /r/old/f but not /r/older.
      if (entryPath == path || entryPath.starts_with(std::string(path) + "/")) {
        (entry.kind == NodeKind::directory ? paths.directories : paths.files).push_back({entryPath, entry.identity});
      }
    }
    return paths;
  }
  // Records the call as well as the new size, so a test can tell a charge made by the ledger from
  // one it wrote into the map itself.
  void chargeFile(const std::string& path, std::int64_t size) override {
    charges.emplace_back(path, size);
    entries[path].size = size;
  }

  std::map<std::string, Entry> entries;
  std::vector<std::pair<std::string, std::int64_t>> charges;
};

ScanRecord scannedRecord(const std::string& path, NodeKind kind, HardlinkID identity, std::int64_t allocated,
                         ScanFileLinkMultiplicity multiplicity) {
  return ScanRecord::make(path, allocated, Timestamp{}, kind, identity, nullptr,
                          FilesystemMetadataCaptureDisposition::policyDisabled, std::nullopt, true, allocated,
                          multiplicity);
}

TEST(VolumeIdentityLedgerTest, AScanChargesAHardLinkedFileOnceAndKnowsItsFolders) {
  auto pool = std::make_shared<ScanComponentNamePool>();
  ScanBuilder builder("/r", std::nullopt, nullptr, inode(1), FilesystemMetadataCapturePolicy::disabled(), pool,
                      std::nullopt);
  VolumeIdentityLedger ledger(1, pool, "/r", inode(1));
  // registerScanRecord only works out the charge, and the caller puts the record into the tree
  // with it; admitScanRecord, used in the later tests, does both. The set holding inode 9 names
  // the files to leave uncharged.
  auto scan = [&](const ScanRecord& record, bool snapshotTier) {
    const std::optional<std::int64_t> charge = ledger.registerScanRecord(record, builder, snapshotTier, {inode(9)});
    if (charge) {
      builder.insert(record.path, *charge, record.mtime, record.kind, nullptr, record.hardlink, std::nullopt,
                     record.fileLinkMultiplicity());
    }
    return charge;
  };
  constexpr auto multiple = ScanFileLinkMultiplicity::multiple;
  EXPECT_EQ(scan(scannedRecord("/r/d", NodeKind::directory, inode(2), 0, multiple), false), 0);
  EXPECT_EQ(ledger.directoryPath(inode(2)), "/r/d");
  EXPECT_EQ(scan(scannedRecord("/r/d/a", NodeKind::file, inode(5), 4096, multiple), false), 4096);
  // The second name of inode 5 is charged 0, because /r/d/a already carries the 4096. The two
  // names together count once.
  EXPECT_EQ(scan(scannedRecord("/r/d/b", NodeKind::file, inode(5), 4096, multiple), false), 0) << "a further name";
  EXPECT_EQ(ledger.registry().aliasCount(), 1);
  EXPECT_EQ(scan(scannedRecord("/r/d/c", NodeKind::file, inode(7), 100, ScanFileLinkMultiplicity::single), true), 100);
  EXPECT_TRUE(ledger.registry().ownerSlot(inode(7))->isCompacted()) << "one name on a snapshot: nothing to follow";
  EXPECT_EQ(scan(scannedRecord("/r/d/x", NodeKind::file, inode(9), 100, multiple), false), 0) << "excluded";
}

TEST(VolumeIdentityLedgerTest, AdmittedRecordsEnterTheTreeChargedOnceWithTheirFoldersKnown) {
  auto pool = std::make_shared<ScanComponentNamePool>();
  ScanBuilder builder("/r", std::nullopt, nullptr, inode(1), FilesystemMetadataCapturePolicy::disabled(), pool,
                      std::nullopt);
  VolumeIdentityLedger ledger(1, pool, "/r", inode(1));
  constexpr auto multiple = ScanFileLinkMultiplicity::multiple;
  // A live tree's scan: folders and first names go in before they are registered.
  for (ScanRecord record : {scannedRecord("/r/d", NodeKind::directory, inode(2), 0, multiple),
                            scannedRecord("/r/d/e", NodeKind::directory, inode(3), 0, multiple),
                            scannedRecord("/r/d/a-name-longer-than-inline", NodeKind::file, inode(5), 4096, multiple),
                            scannedRecord("/r/d/e/b", NodeKind::file, inode(5), 4096, multiple),
                            scannedRecord("/r/d/c", NodeKind::file, inode(7), 100, ScanFileLinkMultiplicity::single)}) {
    EXPECT_TRUE(ledger.admitScanRecord(record, builder, false)) << record.path;
  }
  EXPECT_EQ(ledger.directoryPath(inode(3)), "/r/d/e");
  EXPECT_EQ(builder.fileSize("/r/d/a-name-longer-than-inline", inode(5)), 4096);
  EXPECT_EQ(builder.fileSize("/r/d/e/b", inode(5)), 0) << "a further name";
  EXPECT_EQ(ledger.registry().aliasCount(), 1);
  // Both files lie directly in /r/d, whose number is 2. The second name of inode 5, in /r/d/e,
  // must not have replaced its owner.
  for (const auto& [identity, folder, leaf] : {std::tuple{inode(5), 2, "a-name-longer-than-inline"},
                                               std::tuple{inode(7), 2, "c"}}) {
    const std::optional<FileIdentityRegistry::OwnerSlot> slot = ledger.registry().ownerSlot(identity);
    ASSERT_TRUE(slot && slot->retained);
    const auto* owner = std::get_if<FileIdentityRegistry::PathReference::LocalDirectory>(&slot->retained->value);
    ASSERT_NE(owner, nullptr) << "the owner is kept by its folder, which was found";
    EXPECT_EQ(owner->parentInode, static_cast<std::uint64_t>(folder));
    EXPECT_EQ(owner->leafName.view(), std::string_view(leaf));
  }
}

// A record marked as lying in its predecessor's folder goes where its path says when that
// predecessor did not go in just before it: left out, or in another batch with other edits between.
TEST(VolumeIdentityLedgerTest, AFolderMarkIsTakenOnlyAfterItsPredecessorWentIn) {
  auto pool = std::make_shared<ScanComponentNamePool>();
  ScanBuilder builder("/r", std::nullopt, nullptr, inode(1), FilesystemMetadataCapturePolicy::disabled(), pool,
                      std::nullopt);
  VolumeIdentityLedger ledger(1, pool, "/r", inode(1));
  // A marked record claims to lie in the same folder as the record before it, which would spare
  // looking its path up.
  const auto record = [](const std::string& path, std::uint64_t number, bool marked,
                          NodeKind kind = NodeKind::file) {
    ScanRecord made = scannedRecord(path, kind, inode(number), 100, ScanFileLinkMultiplicity::single);
    if (marked) {
      made.markInPreviousRecordsFolder();
    }
    return made;
  };
  // /r/b/fenced is refused by the predicate below, so the last record that went in before /r/b/y
  // is /r/a/x. Trusting the mark on /r/b/y would put it at /r/a/y. The mark on /r/b/z is good,
  // since /r/b/y went in just before it.
  std::vector<ScanRecord> batch{record("/r/a", 2, false, NodeKind::directory),
                                record("/r/b", 3, true, NodeKind::directory),
                                record("/r/c", 4, true, NodeKind::directory),
                                record("/r/a/x", 10, false),
                                record("/r/b/fenced", 11, false),
                                record("/r/b/y", 12, true),
                                record("/r/b/z", 13, true)};
  EXPECT_TRUE(ledger.admitScanRecords(batch, builder, true,
                                      [](const ScanRecord& scanned) { return scanned.path == "/r/b/fenced"; }));
  // An edit between the batches, in another folder. The last batch ended in /r/b, but the last
  // insertion is now in /r/c, so trusting the mark on /r/b/v would put it at /r/c/v.
  builder.insert("/r/c/w", 1, Timestamp{}, NodeKind::file, nullptr, std::nullopt, std::nullopt,
                 ScanFileLinkMultiplicity::single);
  std::vector<ScanRecord> next{record("/r/b/v", 14, true)};
  EXPECT_TRUE(ledger.admitScanRecords(next, builder, true, [](const ScanRecord&) { return false; }));
  for (const char* path : {"/r/a/x", "/r/b/y", "/r/b/z", "/r/b/v", "/r/c/w"}) {
    EXPECT_TRUE(builder.mtime(path).has_value()) << path;
  }
  // The first two paths are where a wrongly followed mark would have put y and v; the third is the
  // record that was refused.
  for (const char* path : {"/r/a/y", "/r/c/v", "/r/b/fenced"}) {
    EXPECT_FALSE(builder.mtime(path).has_value()) << path;
  }
}

// A scan that has admitted the folder /r/d and, in it, the first name /r/d/a of a hard-linked file.
struct ScanOfOneHardLinkedFile {
  // Declared first because the initialisers of the builder and the ledger both use it.
  std::shared_ptr<ScanComponentNamePool> pool = std::make_shared<ScanComponentNamePool>();
  ScanBuilder builder{"/r", std::nullopt, nullptr, inode(1), FilesystemMetadataCapturePolicy::disabled(), pool,
                      std::nullopt};
  VolumeIdentityLedger ledger{1, pool, "/r", inode(1)};

  // An assertion that fails in here returns from this function only, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  void admitFolderAndFile() {
    constexpr auto multiple = ScanFileLinkMultiplicity::multiple;
    for (ScanRecord record : {scannedRecord("/r/d", NodeKind::directory, inode(2), 0, multiple),
                              scannedRecord("/r/d/a", NodeKind::file, inode(5), 4096, multiple)}) {
      ASSERT_TRUE(ledger.admitScanRecord(record, builder, false));
    }
  }
};

TEST(VolumeIdentityLedgerTest, AFurtherNameTakesItsOwnersSizeAsTheTreeHoldsItWhenTheNameComes) {
  constexpr auto multiple = ScanFileLinkMultiplicity::multiple;
  // Changes the size in the tree without telling the ledger. If the ledger answered from a size it
  // remembered, it would still say 4096 and not 8192.
  const auto rewrite = [](ScanBuilder& builder, const std::string& path) {
    builder.insert(path, 8192, Timestamp{}, NodeKind::file, nullptr, inode(5), std::nullopt, multiple);
  };
  const auto nothing = [](ScanBuilder&, VolumeIdentityLedger&) {};
  struct Case {
    const char* change;
    std::function<void(ScanBuilder&, VolumeIdentityLedger&)> between;
    const char* furtherName;
    // What the tree holds under the further name afterwards; sharedSize is what the registry holds
    // for the file as a whole.
    std::int64_t charge;
    std::optional<std::int64_t> sharedSize;
    const char* ownerPath;
  };
  const std::vector<Case> cases{
      {"nothing", nothing, "/r/x", 0, 4096, "/r/d/a"},
      {"nothing, and the name ends as the owner's does", nothing, "/r/a", 0, 4096, "/r/d/a"},
      {"nothing, and the name is the owner's", nothing, "/r/d/a", 0, std::nullopt, "/r/d/a"},
      {"the watch rewrote the owner", [&](ScanBuilder& builder, VolumeIdentityLedger&) { rewrite(builder, "/r/d/a"); },
       "/r/x", 0, 8192, "/r/d/a"},
      {"the owner's folder turned up elsewhere",
       [&](ScanBuilder& builder, VolumeIdentityLedger& ledger) {
         // The same folder, number 2, is admitted at a second path. The owner is kept as folder 2
         // and the leaf a, so its path becomes /r/e/a without the owner being touched, and the
         // rewrite goes there.
         ScanRecord moved = scannedRecord("/r/e", NodeKind::directory, inode(2), 0, multiple);
         ASSERT_TRUE(ledger.admitScanRecord(moved, builder, false));
         rewrite(builder, "/r/e/a");
       },
       "/r/x", 0, 8192, "/r/e/a"},
  };
  for (const Case& tested : cases) {
    SCOPED_TRACE(tested.change);
    ScanOfOneHardLinkedFile scan;
    ASSERT_NO_FATAL_FAILURE(scan.admitFolderAndFile());
    ScanBuilder& builder = scan.builder;
    VolumeIdentityLedger& ledger = scan.ledger;
    tested.between(builder, ledger);
    // The record claims 100, a number that appears in no case, so an expected 4096 or 8192 can
    // only come from the owner's size.
    ScanRecord further = scannedRecord(tested.furtherName, NodeKind::file, inode(5), 100, multiple);
    ASSERT_TRUE(ledger.admitScanRecord(further, builder, false));
    EXPECT_EQ(builder.fileSize(tested.furtherName, inode(5)), tested.charge);
    EXPECT_EQ(ledger.registry().linkedAllocatedSize(inode(5)), tested.sharedSize);
    // The owner's path is asked for after this call on purpose: it must not depend on anything
    // that was kept only for the scan.
    ledger.scanFinished();
    EXPECT_EQ(ledger.ownerPath(inode(5)), tested.ownerPath) << "the scan's aids go, the answers stay";
  }
}

TEST(VolumeIdentityLedgerTest, AFirstNameIsKeptByTheFolderThatHoldsItWhenItComes) {
  constexpr auto multiple = ScanFileLinkMultiplicity::multiple;
  using Reference = FileIdentityRegistry::PathReference;
  // Path and identity are captured by value, because the returned function runs after the
  // arguments of this call are gone.
  const auto admitFolder = [](const std::string& path, HardlinkID identity) {
    return [=](ScanBuilder& builder, VolumeIdentityLedger& ledger) {
      ScanRecord folder = scannedRecord(path, NodeKind::directory, identity, 0, multiple);
      ASSERT_TRUE(ledger.admitScanRecord(folder, builder, false));
    };
  };
  struct Case {
    const char* change;
    std::function<void(ScanBuilder&, VolumeIdentityLedger&)> between;
    // How the owner of /r/d/b should be kept. If a known folder is at /r/d when the record comes,
    // it is that folder's number and the leaf b: 2 at first, 3 once another folder has taken the
    // path. If folder 2 was last met at /r/e, no folder is known at /r/d, and the full path is
    // kept.
    Reference secondOwner;
  };
  const std::vector<Case> cases{
      {"nothing", [](ScanBuilder&, VolumeIdentityLedger&) {}, Reference::localDirectory(2, NodeName("b"))},
      {"another folder took the path", admitFolder("/r/d", inode(3)), Reference::localDirectory(3, NodeName("b"))},
      {"the folder turned up elsewhere", admitFolder("/r/e", inode(2)), Reference::fullPath("/r/d/b")},
  };
  for (const Case& tested : cases) {
    SCOPED_TRACE(tested.change);
    ScanOfOneHardLinkedFile scan;
    ASSERT_NO_FATAL_FAILURE(scan.admitFolderAndFile());
    ScanBuilder& builder = scan.builder;
    VolumeIdentityLedger& ledger = scan.ledger;
    tested.between(builder, ledger);
    ScanRecord second = scannedRecord("/r/d/b", NodeKind::file, inode(6), 100, multiple);
    ASSERT_TRUE(ledger.admitScanRecord(second, builder, false));
    // The first file was admitted while folder 2 was at /r/d, and its reference stays with folder
    // 2 in every case, whatever happens to the path later.
    EXPECT_EQ(ledger.registry().ownerSlot(inode(5))->retained, Reference::localDirectory(2, NodeName("a")));
    EXPECT_EQ(ledger.registry().ownerSlot(inode(6))->retained, tested.secondOwner);
  }
}

struct LiveLedger {
  MapTree tree;
  VolumeIdentityLedger ledger{1, std::make_shared<ScanComponentNamePool>(), "/r", inode(1)};

  // The root is in the map from the start, with the same identity the ledger was given for it.
  LiveLedger() { tree.entries["/r"] = {inode(1), NodeKind::directory}; }
  std::optional<std::int64_t> read(const std::string& path, HardlinkID identity, std::int64_t size,
                                   ScanFileLinkMultiplicity multiplicity = ScanFileLinkMultiplicity::multiple) {
    // As the watch does: the bookkeeping first, against the tree as it was, then the tree.
    const std::optional<VolumeIdentityLedger::ReconciledFile> reconciled =
        ledger.reconcileFile(tree, path, size, identity, multiplicity, false);
    // Empty when the ledger could not settle the file. The map then takes the entry with size 0,
    // and the caller sees the nullopt.
    const std::optional<std::int64_t> charge = reconciled ? std::optional(reconciled->charge) : std::nullopt;
    displacedFileName = reconciled ? reconciled->displacedFileName : std::nullopt;
    tree.entries[path] = {identity, NodeKind::file, charge.value_or(0)};
    return charge;
  }

  std::optional<std::string> displacedFileName;  // of the last read
};

TEST(VolumeIdentityLedgerTest, TheWatchMovesAFilesSizeBetweenItsNamesAsTheyComeAndGo) {
  LiveLedger live;
  EXPECT_EQ(live.read("/r/a", inode(5), 4096), 4096);
  // The file grew from 4096 to 8192 when it was read under its second name. The new name is
  // charged 0, and the ledger corrects the owner through chargeFile, which is the single charge
  // checked next.
  EXPECT_EQ(live.read("/r/b", inode(5), 8192), 0) << "the owner carries the grown size";
  EXPECT_EQ(live.tree.charges, (std::vector<std::pair<std::string, std::int64_t>>{{"/r/a", 8192}}));

  // The owner's name goes while /r/b is left, so /r/b becomes the owner and takes over the whole
  // 8192. The file would otherwise drop out of the totals although it still exists.
  const FileIdentityRegistry::RemovalOutcome owner = live.ledger.removeReference(live.tree, inode(5), "/r/a");
  EXPECT_EQ(owner.kind, Removal::promoted);
  EXPECT_EQ(owner.promotedPath, "/r/b");
  EXPECT_EQ(owner.allocatedSize, 8192);
  EXPECT_EQ(live.ledger.removeReference(live.tree, inode(5), "/r/a").kind, Removal::unchanged)
      << "a name removed twice is an inconsistency";

  // The path names another file now: the old one loses that name, the new one is charged there.
  EXPECT_EQ(live.read("/r/b", inode(6), 10), 10);
  EXPECT_EQ(live.ledger.registry().ownerSlot(inode(5)), std::nullopt);
  EXPECT_EQ(live.displacedFileName, std::nullopt) << "the old file lost its last name";
}

TEST(VolumeIdentityLedgerTest, APathThatNowNamesAnotherFileTellsWhichNameTheOldFileIsLeftOn) {
  // Covers both roles: /r/a was read first and is the owner, /r/b is the further name. Replacing
  // the owner has to move the size to /r/b; replacing the further name leaves it on /r/a.
  for (const auto& [replaced, left] : {std::pair{"/r/a", "/r/b"}, std::pair{"/r/b", "/r/a"}}) {
    SCOPED_TRACE(replaced);
    LiveLedger live;
    ASSERT_EQ(live.read("/r/a", inode(5), 4096), 4096);
    ASSERT_EQ(live.read("/r/b", inode(5), 4096), 0);
    EXPECT_EQ(live.read(replaced, inode(6), 10), 10);
    EXPECT_EQ(live.displacedFileName, left);
    // When /r/a is replaced, /r/b stood at 0 in the map and the test writes only to /r/a, so the
    // 4096 can only have come through chargeFile.
    EXPECT_EQ(live.tree.entries[left].size, 4096) << "the name left carries the old file";
  }
}

TEST(VolumeIdentityLedgerTest, AMovedFolderTakesItsFoldersAndTheNamesBelowItAlong) {
  // The folder is put in the map but not yet told to the ledger, so the two files below it end up
  // kept in the two different ways, and the move has to carry both.
  LiveLedger live;
  live.tree.entries["/r/old"] = {inode(2), NodeKind::directory};
  EXPECT_EQ(live.read("/r/old/early", inode(4), 10), 10) << "met before its folder was known: a full path";
  live.ledger.storeDirectoryPath(live.tree, inode(2), "/r/old");
  EXPECT_EQ(live.read("/r/old/f", inode(3), 10), 10) << "met after: by its folder";
  EXPECT_EQ(live.ledger.registry().fullPathReferenceCount(), 1);

  std::map<std::string, MapTree::Entry> moved;
  for (const auto& [path, entry] : live.tree.entries) {
    // "/r/old" is 6 characters long, so substr(6) keeps what follows it: /r/old/f becomes
    // /r/new/f, and the folder itself, with nothing left over, becomes /r/new.
    moved[path.starts_with("/r/old") ? "/r/new" + path.substr(6) : path] = entry;
  }
  // The ledger was never told of this folder. It can learn of it only from the map, which is why
  // the map must already show the new paths when moveFolder runs.
  moved["/r/new/sub"] = {inode(8), NodeKind::directory};
  live.tree.entries = moved;
  live.ledger.moveFolder(live.tree, inode(2), "/r/old", "/r/new");

  EXPECT_EQ(live.ledger.directoryPath(inode(2)), "/r/new");
  EXPECT_EQ(live.ledger.directoryPath(inode(8)), "/r/new/sub");
  // This file was kept by its full path, which the move had to rewrite. The next one is kept by
  // its folder and follows from the folder's new path. ownerRemoved shows that each was found as
  // the owner under its new name.
  EXPECT_EQ(live.ledger.removeReference(live.tree, inode(4), "/r/new/early").kind, Removal::ownerRemoved);
  EXPECT_EQ(live.ledger.removeReference(live.tree, inode(3), "/r/new/f").kind, Removal::ownerRemoved);

  // The path given is not the one stored for the folder, so the entry stays. A late notice about
  // an old place cannot wipe out the current one.
  live.ledger.forgetDirectoryPath(inode(8), "/r/elsewhere");
  EXPECT_NE(live.ledger.directoryPath(inode(8)), std::nullopt) << "only where the ledger has it";
  live.ledger.forgetDirectoryPath(inode(8), "/r/new/sub");
  EXPECT_EQ(live.ledger.directoryPath(inode(8)), std::nullopt);
}

// A watched scan keeps its single-link files' owners nameless; the tree it made names them later, a
// batch at a time, while the watch goes on changing names.
TEST(VolumeIdentityLedgerTest, NamelessOwnersGetTheirNamesFromTheScannedTreeUnlessTheWatchChangedThemFirst) {
  auto pool = std::make_shared<ScanComponentNamePool>();
  ScanBuilder builder("/r", std::nullopt, nullptr, inode(1), FilesystemMetadataCapturePolicy::disabled(), pool,
                      std::nullopt);
  VolumeIdentityLedger ledger(1, pool, "/r", inode(1));
  // Stands for the live tree that the watch works against. It is filled alongside the builder and
  // changed later, while the naming reads the builder's snapshot.
  MapTree tree;
  tree.entries["/r"] = {inode(1), NodeKind::directory};
  tree.entries["/r/d"] = {inode(2), NodeKind::directory};
  constexpr auto single = ScanFileLinkMultiplicity::single;
  ScanRecord folder = scannedRecord("/r/d", NodeKind::directory, inode(2), 0, single);
  ASSERT_TRUE(ledger.admitScanRecord(folder, builder, true));
  for (const auto& [leaf, number] : {std::pair{"a", 5}, std::pair{"b", 6}, std::pair{"c", 7}, std::pair{"e", 8}}) {
    ScanRecord file = scannedRecord(std::string("/r/d/") + leaf, NodeKind::file, inode(number), 100, single);
    // Single-link files admitted with true as the last argument are the ones whose owners stay
    // nameless; all four are counted as compacted below.
    ASSERT_TRUE(ledger.admitScanRecord(file, builder, true));
    tree.entries[file.path] = {inode(number), NodeKind::file, 100};
  }
  ledger.scanFinished();
  EXPECT_EQ(ledger.registry().compactedOwnerCount(), 4);

  // The walk goes over this snapshot, which keeps showing /r/d/c and /r/d/e after the watch has
  // renamed one and removed the other.
  ledger.beginNamingOwners(builder.snapshot());
  // The argument limits how many entries one call visits. Two cover /r/d and /r/d/a, and true
  // means that there is more to walk.
  ASSERT_TRUE(ledger.nameOwners(2)) << "the folder and its first file";
  EXPECT_EQ(ledger.ownerPath(inode(5)), "/r/d/a");
  const auto link = [&](const std::string& path, HardlinkID identity) {
    const auto reconciled = ledger.reconcileFile(tree, path, 100, identity, ScanFileLinkMultiplicity::multiple, false);
    return reconciled ? std::optional(reconciled->charge) : std::nullopt;
  };
  EXPECT_EQ(link("/r/x", inode(5)), 0) << "a named file's further name counts nothing";
  // The ledger knows that inode 6 has an owner but not its name yet, so it cannot say which entry
  // carries the size. It gives no charge at all rather than count the file twice.
  EXPECT_EQ(link("/r/y", inode(6)), std::nullopt) << "a nameless owner's file cannot be found: a recovery";
  // Renamed and removed before their turn: the watch settles them, the walk leaves them.
  EXPECT_EQ(ledger.removeReference(tree, inode(7), "/r/d/c").kind, Removal::ownerRemoved);
  tree.entries.erase("/r/d/c");
  tree.entries["/r/d/c2"] = {inode(7), NodeKind::file, 100};
  EXPECT_EQ(ledger.reconcileFile(tree, "/r/d/c2", 100, inode(7), single, false)->charge, 100);
  EXPECT_EQ(ledger.removeReference(tree, inode(8), "/r/d/e").kind, Removal::ownerRemoved);
  tree.entries.erase("/r/d/e");

  // The limit is far above the three files left, so this call finishes the walk, and false says
  // that nothing remains.
  EXPECT_FALSE(ledger.nameOwners(100));
  EXPECT_EQ(ledger.registry().compactedOwnerCount(), 0);
  EXPECT_EQ(ledger.ownerPath(inode(6)), "/r/d/b");
  // The snapshot still has inode 7 at /r/d/c. The walk must not put that old name over the one the
  // watch gave.
  EXPECT_EQ(ledger.ownerPath(inode(7)), "/r/d/c2");
  // Removed before its turn: the walk meets /r/d/e in the snapshot but must not bring its owner
  // back.
  EXPECT_EQ(ledger.registry().ownerSlot(inode(8)), std::nullopt);
  // The same call that gave nothing before the walk reached inode 6 now finds the owner /r/d/b and
  // charges the further name 0.
  EXPECT_EQ(link("/r/y", inode(6)), 0) << "named now";
  // The two further names are /r/x for inode 5 and /r/y for inode 6. The attempt on /r/y that gave
  // nullopt left no alias behind.
  EXPECT_EQ(ledger.registry().aliasCount(), 2);
}

}  // namespace
}  // namespace quorrel
