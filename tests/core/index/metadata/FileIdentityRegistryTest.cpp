/*
 * Exercises a registry that ties a file identity, a device and inode pair, to one owner and to
 * further hard links kept as its aliases. A test registers or claims the owner first, then records
 * links, moves, compacts or removes references, and reads back the owner slot and the running
 * counters after the steps. The fixture's registry is default-built, while tests that need a
 * primary device build their own with device 5 and can then keep owners by folder inode and leaf
 * name. Removal and containment turn references into paths through a resolver the test passes in,
 * so the test decides which paths still resolve.
 */
#include "core/index/metadata/FileIdentityRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "core/index/metadata/HeapStringBytes.h"
#include "core/index/tree/ScanComponentNamePool.h"

namespace quorrel {
namespace {

using PathReference = FileIdentityRegistry::PathReference;
using Outcome = FileIdentityRegistry::RemovalOutcome;

// Device 5, inode 10. The scoped registries further down name 5 as their primary device, but the
// fixture's registry is built without a domain.
const HardlinkID kFile{5, 10};

PathReference full(const std::string& path) { return PathReference::fullPath(path); }

// GoogleTest builds a new fixture object for each test, so the registry and the map start empty
// every time.
class FileIdentityRegistryTest : public ::testing::Test {
 protected:
  FileIdentityRegistry registry;
  std::map<std::string, std::string> resolvable;  // full paths resolve to themselves unless listed as ""

  // The lambda captures this and reads the map when it is called, so an entry added later still
  // counts, and it must not outlive the fixture. A path that is not listed resolves to itself.
  // std::get throws for a reference by folder and leaf, so this resolver must be asked about full
  // paths only.
  FileIdentityRegistry::Resolver resolver() {
    return [this](const PathReference& reference) -> std::optional<std::string> {
      const auto& path = std::get<PathReference::FullPath>(reference.value).path;
      if (const auto found = resolvable.find(path); found != resolvable.end() && found->second.empty()) {
        return std::nullopt;
      }
      return path;
    };
  }
};

TEST_F(FileIdentityRegistryTest, AFirstOwnerRegistersOnce) {
  EXPECT_TRUE(registry.registerFirstOwner(kFile, full("/a/file"), true));
  EXPECT_FALSE(registry.registerFirstOwner(kFile, full("/b/file"), true));
  EXPECT_EQ(registry.fullPathReferenceCount(), 1);
  // "/a/file" is 7 bytes. The refused second registration must add neither a reference nor bytes.
  EXPECT_EQ(registry.fullPathReferenceUTF8ByteCount(), 7U);
  EXPECT_EQ(*registry.ownerSlot(kFile)->retained, full("/a/file"));
}

TEST_F(FileIdentityRegistryTest, CompactedOwnersCanGetTheirPathBack) {
  // With false as the last argument the owner is registered but its path is not kept, so it counts
  // as compacted and adds no path reference until restoreOwnerPath supplies one.
  EXPECT_TRUE(registry.registerFirstOwner(kFile, full("/a"), false));
  EXPECT_EQ(registry.compactedOwnerCount(), 1);
  EXPECT_EQ(registry.fullPathReferenceCount(), 0);
  EXPECT_TRUE(registry.restoreOwnerPath(kFile, full("/a")));
  EXPECT_EQ(registry.compactedOwnerCount(), 0);
  EXPECT_EQ(registry.fullPathReferenceCount(), 1);
  // Restoring is refused in two cases: the owner already has its path, or the identity has no
  // owner at all.
  EXPECT_FALSE(registry.restoreOwnerPath(kFile, full("/a")));
  EXPECT_FALSE(registry.restoreOwnerPath(HardlinkID{9, 9}, full("/x")));
}

TEST_F(FileIdentityRegistryTest, LinksAreCountedOnceAndKeepTheirSizeUnlessReplaced) {
  registry.recordLink(kFile, full("/x"), 100, true);  // unregistered: nothing
  EXPECT_EQ(registry.linkedAllocatedSize(kFile), std::nullopt);
  registry.registerFirstOwner(kFile, full("/owner"), true);
  registry.recordLink(kFile, full("/owner"), 100, true);  // the owner itself: nothing
  EXPECT_EQ(registry.aliasCount(), 0);

  // Recording the same alias twice counts it once. The owner and this one alias make the two path
  // references.
  registry.recordLink(kFile, full("/alias"), 100, true);
  registry.recordLink(kFile, full("/alias"), 100, true);
  EXPECT_EQ(registry.aliasCount(), 1);
  EXPECT_EQ(registry.fullPathReferenceCount(), 2);
  // The call with false leaves the linked size at 100, although it brings a larger 300.
  registry.recordLink(kFile, full("/alias2"), 300, false);
  EXPECT_EQ(registry.linkedAllocatedSize(kFile), 100);
  // Raising can only increase the size: 50 is ignored below 100 and 150 would lift it. Setting
  // writes outright, so 120 replaces the higher 150.
  registry.raiseLinkedAllocatedSize(kFile, 50);
  EXPECT_EQ(registry.linkedAllocatedSize(kFile), 100);
  registry.raiseLinkedAllocatedSize(kFile, 150);
  registry.setLinkedAllocatedSize(kFile, 120);
  EXPECT_EQ(registry.linkedAllocatedSize(kFile), 120);
  const FileIdentityRegistry::LinkedState* linked = registry.linkedState(kFile);
  ASSERT_NE(linked, nullptr);
  // The counter follows the capacity the alias vector has reserved, not the number of aliases in
  // it. kFile is the one identity with aliases here, so the registry's total equals the capacity
  // of this single vector.
  EXPECT_EQ(registry.aliasSetCapacity(), static_cast<std::int64_t>(linked->aliases.capacity()));
  EXPECT_EQ(registry.aliasSetBackingEstimatedBytes(), estimatedAliasSetBackingBytes(registry.aliasSetCapacity()));

  const HardlinkID compacted{5, 11};
  // An owner without a kept path takes no alias: the link leaves no linked state behind.
  registry.registerCompactedOwner(compacted);
  registry.recordLink(compacted, full("/c"), 1, true);
  EXPECT_EQ(registry.linkedState(compacted), nullptr);
}

TEST_F(FileIdentityRegistryTest, RemovingTheOwnerPromotesTheAliasThatSortsFirst) {
  registry.registerFirstOwner(kFile, full("/owner"), true);
  registry.recordLink(kFile, full("/b/x"), 64, true);
  registry.recordLink(kFile, full("/a/y"), 64, true);
  // "/a/y" was recorded after "/b/x" but sorts before it, so the choice does not depend on
  // recording order. The outcome carries the new owner's path and the linked size of 64. Three
  // references become two, since the old owner's path is gone and the promoted alias now counts as
  // the owner.
  EXPECT_EQ(registry.removeReference(kFile, full("/owner"), resolver()), (Outcome{Outcome::Kind::promoted, "/a/y", 64}));
  EXPECT_EQ(*registry.ownerSlot(kFile)->retained, full("/a/y"));
  EXPECT_EQ(registry.aliasCount(), 1);
  EXPECT_EQ(registry.fullPathReferenceCount(), 2);

  // Removing the last alias must drop the whole linked state, otherwise the backing estimate would
  // not return to 0.
  EXPECT_EQ(registry.removeReference(kFile, full("/b/x"), resolver()).kind, Outcome::Kind::aliasRemoved);
  EXPECT_EQ(registry.aliasCount(), 0);
  EXPECT_EQ(registry.linkedState(kFile), nullptr);
  EXPECT_EQ(registry.aliasSetBackingEstimatedBytes(), 0U);

  // The mark is set by hand here. Removing the owner has to clear it too, or the set would name an
  // identity that no longer has an owner.
  registry.multiplicityUncertainOwners().insert(kFile);
  EXPECT_EQ(registry.removeReference(kFile, full("/a/y"), resolver()).kind, Outcome::Kind::ownerRemoved);
  EXPECT_TRUE(registry.multiplicityUncertainOwners().empty());
  EXPECT_EQ(registry.fullPathReferenceCount(), 0);
  EXPECT_EQ(registry.removeReference(kFile, full("/a/y"), resolver()).kind, Outcome::Kind::notRegistered);
}

TEST_F(FileIdentityRegistryTest, AnUnresolvableAliasBlocksPromotion) {
  registry.registerFirstOwner(kFile, full("/owner"), true);
  registry.recordLink(kFile, full("/gone"), 1, true);
  // The empty value makes the resolver return nullopt for the sole alias. With no path to promote,
  // the removal changes nothing: the old owner stays in place and the alias stays recorded.
  resolvable["/gone"] = "";
  EXPECT_EQ(registry.removeReference(kFile, full("/owner"), resolver()).kind, Outcome::Kind::unchanged);
  EXPECT_EQ(*registry.ownerSlot(kFile)->retained, full("/owner"));
  EXPECT_EQ(registry.aliasCount(), 1);
  // A path that is neither the owner nor an alias also gives unchanged, not notRegistered, because
  // the identity does have an owner.
  EXPECT_EQ(registry.removeReference(kFile, full("/unknown"), resolver()).kind, Outcome::Kind::unchanged);
}

TEST_F(FileIdentityRegistryTest, MovingAFullPathRenamesOwnerOrAlias) {
  registry.registerFirstOwner(kFile, full("/old-owner"), true);
  registry.recordLink(kFile, full("/old-alias"), 1, true);
  // The old place is given as path text and the new one as a reference. The same call serves owner
  // and alias, and an old path that matches neither changes nothing.
  registry.moveReference(kFile, "/old-owner", full("/new-owner"));
  registry.moveReference(kFile, "/old-alias", full("/new-alias"));
  registry.moveReference(kFile, "/not-there", full("/x"));
  EXPECT_EQ(*registry.ownerSlot(kFile)->retained, full("/new-owner"));
  const FileIdentityRegistry::LinkedState* linked = registry.linkedState(kFile);
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->aliases, std::vector{full("/new-alias")});
  EXPECT_EQ(registry.fullPathReferenceCount(), 2);
  // Both new paths are 10 bytes long, as the old ones were, so the sum is 20 before and after. A
  // move that added the new bytes without taking off the old ones would show here.
  EXPECT_EQ(registry.fullPathReferenceUTF8ByteCount(), 20U);
}

TEST_F(FileIdentityRegistryTest, ContainmentChecksOwnerAndEveryAlias) {
  EXPECT_EQ(registry.containment(kFile, {}, resolver()), FileIdentityContainment::notRegistered);
  registry.registerFirstOwner(kFile, full("/in/a"), true);
  EXPECT_EQ(registry.containment(kFile, {"/in/a"}, resolver()), FileIdentityContainment::allWithin);
  // One alias outside the given paths is enough for someOutside, even though the owner is within.
  registry.recordLink(kFile, full("/out/b"), 1, true);
  EXPECT_EQ(registry.containment(kFile, {"/in/a"}, resolver()), FileIdentityContainment::someOutside);
  EXPECT_EQ(registry.containment(kFile, {"/in/a", "/out/b"}, resolver()), FileIdentityContainment::allWithin);
  // Both paths are in the set, but the owner no longer resolves to a path that could be compared.
  // The answer is then undetermined rather than allWithin.
  resolvable["/in/a"] = "";
  EXPECT_EQ(registry.containment(kFile, {"/in/a", "/out/b"}, resolver()), FileIdentityContainment::undetermined);
}

TEST_F(FileIdentityRegistryTest, TheSameInodeOnAnotherDeviceIsAnotherFile) {
  // The registry gets primary device 5 and no name pool. Inode 10 on devices 5 and 6 must give two
  // owners, and each of them blocks a second registration of its own identity in the other form.
  FileIdentityRegistry scoped(FilesystemIdentityDomain{5}, {});
  EXPECT_TRUE(scoped.registerFirstOwner(HardlinkID{5, 10}, full("/local"), true));
  EXPECT_TRUE(scoped.registerCompactedOwner(HardlinkID{6, 10}));
  EXPECT_FALSE(scoped.registerCompactedOwner(HardlinkID{5, 10}));
  EXPECT_FALSE(scoped.registerFirstOwner(HardlinkID{6, 10}, full("/foreign"), true));
  EXPECT_EQ(scoped.ownerCount(), 2U);
  EXPECT_EQ(scoped.ownerSlot(HardlinkID{5, 10})->retained, full("/local"));
  // An owner slot without a path means a compacted owner, while nullopt, as for device 7, means
  // there is no owner.
  EXPECT_TRUE(scoped.ownerSlot(HardlinkID{6, 10})->isCompacted());
  EXPECT_EQ(scoped.ownerSlot(HardlinkID{7, 10}), std::nullopt);
}

TEST_F(FileIdentityRegistryTest, OwnersNamedByTheirFolderAndByFullPathTradePlaces) {
  // On the primary device an owner named by its folder's inode is kept apart from full-path owners:
  // every change of form must leave exactly one owner behind.
  FileIdentityRegistry scoped(FilesystemIdentityDomain{5}, {});
  const HardlinkID file{5, 10};
  const HardlinkID other{5, 11};
  const PathReference local = PathReference::localDirectory(2, NodeName("a-long-leaf.dat"));
  std::map<std::string, std::string> resolved{{"/elsewhere/b", "/elsewhere/b"}, {"/a/z", "/a/z"}};
  // Gives the folder-and-leaf reference its full path and looks others up by their text. The at
  // call throws for a path that is not listed, so an unexpected lookup fails the test instead of
  // passing unnoticed.
  const FileIdentityRegistry::Resolver resolve = [&](const PathReference& reference) -> std::optional<std::string> {
    if (reference == local) {
      return "/a/a-long-leaf.dat";
    }
    return resolved.at(std::get<PathReference::FullPath>(reference.value).path);
  };

  // Whichever form the owner is kept in, a registration in another form is refused. Looking in
  // just one place would let a second owner in.
  EXPECT_TRUE(scoped.registerFirstOwner(file, local, true));
  EXPECT_FALSE(scoped.registerFirstOwner(file, full("/x"), true));
  EXPECT_FALSE(scoped.registerCompactedOwner(file));
  EXPECT_TRUE(scoped.registerFirstOwner(other, full("/a/z"), true));
  EXPECT_FALSE(scoped.registerFirstOwner(other, local, true));
  EXPECT_EQ(scoped.ownerSlot(file)->retained, local);
  EXPECT_EQ(scoped.retainedOwnerCount(), 2U);

  // The owner changes form twice: promoting the alias turns a folder reference into a full path,
  // and the move turns it back. Afterwards the one full path left is "/a/z", which belongs to the
  // other file.
  scoped.recordLink(file, full("/elsewhere/b"), 64, true);
  EXPECT_EQ(scoped.removeReference(file, local, resolve), (Outcome{Outcome::Kind::promoted, "/elsewhere/b", 64}));
  EXPECT_EQ(scoped.ownerSlot(file)->retained, full("/elsewhere/b"));
  scoped.moveReference(file, "/elsewhere/b", local);
  EXPECT_EQ(scoped.ownerSlot(file)->retained, local);
  EXPECT_EQ(scoped.localLeafReferenceCount(), 1);
  EXPECT_EQ(scoped.fullPathReferenceCount(), 1);

  // Compacting gives up the kept leaf name but not the ownership, so the owner can later be
  // restored in its folder form.
  EXPECT_TRUE(scoped.compactOwner(file));
  EXPECT_TRUE(scoped.ownerSlot(file)->isCompacted());
  EXPECT_EQ(scoped.localLeafReferenceCount(), 0);
  EXPECT_TRUE(scoped.restoreOwnerPath(file, local));
  std::vector<HardlinkID> listed;
  scoped.forEachRetainedOwner([&](const HardlinkID& identity) { listed.push_back(identity); });
  // Sorting by inode keeps the comparison independent of the visiting order. An owner left behind
  // in both forms would be listed twice and break the equality.
  std::ranges::sort(listed, {}, &HardlinkID::ino);
  EXPECT_EQ(listed, (std::vector{file, other}));
  EXPECT_EQ(scoped.removeReference(file, local, resolve).kind, Outcome::Kind::ownerRemoved);
  EXPECT_EQ(scoped.ownerSlot(file), std::nullopt);
  EXPECT_EQ(scoped.ownerCount(), 1U);
  EXPECT_EQ(scoped.localLeafReferenceCount(), 0);
}

TEST_F(FileIdentityRegistryTest, AnOwnersLastComponentIsReadInEveryFormTheOwnerIsKept) {
  FileIdentityRegistry scoped(FilesystemIdentityDomain{5}, {});
  ASSERT_TRUE(scoped.registerFirstOwner({5, 10}, PathReference::localDirectory(2, NodeName("a-long-leaf.dat")), true));
  ASSERT_TRUE(scoped.registerFirstOwner({5, 11}, full("/a/z"), true));
  // Device 6 is not the primary one, yet an owner given by folder inode and leaf must still yield
  // its leaf there.
  ASSERT_TRUE(scoped.registerFirstOwner({6, 12}, PathReference::localDirectory(2, NodeName("foreign")), true));
  ASSERT_TRUE(scoped.registerCompactedOwner({5, 13}));
  // A full path gives its last component, so "/a/z" yields "z". A compacted owner and an identity
  // with no owner both yield nullopt, and hasCompactedOwner tells these two apart afterwards.
  const std::vector<std::pair<HardlinkID, std::optional<std::string_view>>> cases{
      {{5, 10}, "a-long-leaf.dat"}, {{5, 11}, "z"}, {{6, 12}, "foreign"}, {{5, 13}, std::nullopt},
      {{5, 14}, std::nullopt}};
  for (const auto& [identity, leaf] : cases) {
    EXPECT_EQ(scoped.retainedOwnerLeaf(identity), leaf) << identity.dev << ":" << identity.ino;
  }
  EXPECT_TRUE(scoped.hasCompactedOwner({5, 13}));
  EXPECT_FALSE(scoped.hasCompactedOwner({5, 14}));
}

TEST_F(FileIdentityRegistryTest, AClaimedFirstOwnerIsSettledInTheFormItsPathTakes) {
  // A claim is made before the file's folder is known: the owner still ends up stored once, by
  // folder inode when it has one, else by full path; a file already owned in any form is not claimed.
  FileIdentityRegistry scoped(FilesystemIdentityDomain{5}, {});
  const HardlinkID byFolder{5, 10};
  const HardlinkID byPath{5, 11};
  const HardlinkID compacted{5, 12};
  const PathReference local = PathReference::localDirectory(2, NodeName("a-long-leaf.dat"));

  // A claim holds a value when the identity has no owner yet, and settling it stores the
  // reference. Each claim here is settled before the next call to the registry.
  const auto first = scoped.claimFirstOwner(byFolder);
  ASSERT_TRUE(first.has_value());
  scoped.settleFirstOwner(*first, local);
  const auto second = scoped.claimFirstOwner(byPath);
  ASSERT_TRUE(second.has_value());
  scoped.settleFirstOwner(*second, full("/a/b"));
  EXPECT_TRUE(scoped.registerCompactedOwner(compacted));

  EXPECT_EQ(scoped.ownerSlot(byFolder)->retained, local);
  EXPECT_EQ(scoped.ownerSlot(byPath)->retained, full("/a/b"));
  for (const HardlinkID& owned : {byFolder, byPath, compacted}) {
    EXPECT_FALSE(scoped.claimFirstOwner(owned).has_value()) << owned.ino;
  }
  EXPECT_FALSE(scoped.claimFirstOwner(HardlinkID{6, 13}).has_value());  // not on the primary device
  // The compacted owner is not among the retained ones, which leaves one kept by folder and one by
  // full path.
  EXPECT_EQ(scoped.retainedOwnerCount(), 2U);
  EXPECT_EQ(scoped.localLeafReferenceCount(), 1);
  EXPECT_EQ(scoped.fullPathReferenceCount(), 1);
}

TEST_F(FileIdentityRegistryTest, AnOwnerKeptByItsFolderIsFoundHoweverItWasMadeAndWhateverItsNeighbours) {
  // Owners kept by their folder's inode are asked of a hint by runs of inodes before the table: an
  // owner made in any way is found, and its neighbours, in its run or in a run the hint shares
  // with it, are not taken for it.
  FileIdentityRegistry scoped(FilesystemIdentityDomain{5}, {});
  const auto byFolder = [](std::uint64_t leaf) {
    return PathReference::localDirectory(2, NodeName(std::to_string(leaf)));
  };
  // The span is 8 times 262,144, or 2,097,152. Inode 1000 therefore shares its bit with inode
  // 2,098,152.
  constexpr std::uint64_t kHintSpan = std::uint64_t{8} << 18;  // inodes apart that share a bit of the hint
  // Four ways to make such an owner follow: direct registration, a claim settled with a reference,
  // a claim settled with folder inode and leaf, and a compacted owner restored to its path. A way
  // that did not update the hint would leave its owner unfound below.
  ASSERT_TRUE(scoped.registerFirstOwner({5, 1000}, byFolder(1), true));
  const auto claimed = scoped.claimFirstOwner({5, 2000});
  ASSERT_TRUE(claimed.has_value());
  scoped.settleFirstOwner(*claimed, byFolder(2));
  const auto claimedByLeaf = scoped.claimFirstOwner({5, 3000});
  ASSERT_TRUE(claimedByLeaf.has_value());
  scoped.settleFirstOwner(*claimedByLeaf, 2, "3");
  ASSERT_TRUE(scoped.registerCompactedOwner({5, 4000}));
  ASSERT_TRUE(scoped.restoreOwnerPath({5, 4000}, byFolder(4)));

  for (const std::uint64_t inode : {1000, 2000, 3000, 4000}) {
    EXPECT_FALSE(scoped.registerCompactedOwner({5, inode})) << inode;
    // The leaves are the inodes divided by 1000, so inode 3000 must read back as "3".
    EXPECT_EQ(scoped.retainedOwnerLeaf({5, inode}), std::to_string(inode / 1000)) << inode;
    // These registrations must succeed. If a set bit in the hint were taken as proof of an owner,
    // both the neighbour and the inode one span away would be refused.
    EXPECT_TRUE(scoped.registerCompactedOwner({5, inode + 1})) << inode;
    EXPECT_TRUE(scoped.registerCompactedOwner({5, inode + kHintSpan})) << inode;
    EXPECT_EQ(scoped.retainedOwnerLeaf({5, inode + 2}), std::nullopt) << inode;
  }
  // There is no alias to promote, so the fixture's resolver is not asked about a folder reference,
  // which it could not handle. Of the four retained owners three remain, and the compacted ones
  // are not counted.
  EXPECT_EQ(scoped.removeReference({5, 1000}, byFolder(1), resolver()).kind, Outcome::Kind::ownerRemoved);
  EXPECT_TRUE(scoped.registerCompactedOwner({5, 1000}));
  EXPECT_EQ(scoped.retainedOwnerCount(), 3U);
}

TEST_F(FileIdentityRegistryTest, FullPathsAreAccountedByTheStringRule) {
  registry.registerFirstOwner(kFile, full("/fifteen-bytes-"), true);
  EXPECT_EQ(registry.fullPathReferenceUTF8ByteCount(), 15U);
  // A path of 15 bytes counts as held inside the string object and adds no heap bytes. At 16 bytes
  // a heap block is estimated, so the total below is the second path's share alone.
  EXPECT_EQ(registry.fullPathReferenceBackingEstimatedBytes(), 0U);
  registry.registerFirstOwner(HardlinkID{5, 12}, full("/sixteen-bytes-_"), true);
  EXPECT_EQ(registry.fullPathReferenceBackingEstimatedBytes(), estimatedHeapStringBytes(16));
}

TEST_F(FileIdentityRegistryTest, LeafNamesAreInternedWhileThePoolLives) {
  auto pool = std::make_shared<ScanComponentNamePool>();
  FileIdentityRegistry pooled(FilesystemIdentityDomain{5}, pool);
  // The name has 20 bytes, long enough for the pool to count it as heap backed.
  const std::string leaf = "a-long-leaf-name.dat";
  pooled.registerFirstOwner(HardlinkID{5, 1}, PathReference::localDirectory(2, NodeName(leaf)), true);
  EXPECT_EQ(pool->counters().heapBackedObservationCount, 1U);
  EXPECT_EQ(pooled.localLeafReferenceCount(), 1);
  EXPECT_EQ(pooled.localLeafReferenceUTF8ByteCount(), leaf.size());
  // The test gives up its handle to the pool here. Registering a leaf must keep working afterwards
  // and still be counted.
  pool.reset();
  pooled.registerFirstOwner(HardlinkID{5, 3}, PathReference::localDirectory(2, NodeName(leaf)), true);
  EXPECT_EQ(pooled.localLeafReferenceCount(), 2);
}

TEST_F(FileIdentityRegistryTest, OwnersSettledByFolderAndLeafShareThePoolsCopyOfTheirName) {
  auto pool = std::make_shared<ScanComponentNamePool>();
  FileIdentityRegistry pooled(FilesystemIdentityDomain{5}, pool);
  const std::string leaf = "a-long-leaf-name.dat";
  for (const std::uint64_t inode : {10, 11, 12}) {
    const auto claim = pooled.claimFirstOwner(HardlinkID{5, inode});
    ASSERT_TRUE(claim.has_value());
    pooled.settleFirstOwner(*claim, 2, leaf);
  }
  // The lambda returns a copy of the kept name. std::get throws if an owner was stored by full
  // path, so the form is checked along the way.
  const auto leafName = [&](std::uint64_t inode) {
    return std::get<PathReference::LocalDirectory>(pooled.ownerSlot(HardlinkID{5, inode})->retained->value).leafName;
  };
  EXPECT_EQ(pooled.ownerSlot(HardlinkID{5, 10})->retained, PathReference::localDirectory(2, NodeName(leaf)));
  EXPECT_TRUE(leafName(10).sharesStorageWith(leafName(12)));
  EXPECT_EQ(pooled.localLeafReferenceCount(), 3);
  // The counters go by reference, not by storage: three owners count 3 times 20, or 60 bytes,
  // although they share one copy of the text. The pool likewise sees three observations.
  EXPECT_EQ(pooled.localLeafReferenceUTF8ByteCount(), 3 * leaf.size());
  EXPECT_EQ(pool->counters().heapBackedObservationCount, 3U);
}

TEST_F(FileIdentityRegistryTest, DefaultsStartEmpty) {
  const FileIdentityRegistry fresh;
  EXPECT_EQ(fresh.domain(), FilesystemIdentityDomain{});
  EXPECT_EQ(fresh.ownerCount(), 0U);
  EXPECT_EQ(fresh.aliasCount(), 0);
  EXPECT_EQ(fresh.compactedOwnerCount(), 0);
  const DeviceScopedIdentityTable<std::string> directoryPaths;
  // Built without a domain, the table has no primary device, unlike the scoped registries above.
  EXPECT_EQ(directoryPaths.domain().primaryDevice, std::nullopt);
  EXPECT_EQ(directoryPaths.size(), 0U);
}

}  // namespace
}  // namespace quorrel
