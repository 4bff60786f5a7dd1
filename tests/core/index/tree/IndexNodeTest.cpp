#include "core/index/tree/IndexNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/index/tree/IndexTestSupport.h"
#include "core/index/tree/IndexNodeDeviceTable.h"
#include "core/index/tree/IndexNodeStorageAllocator.h"

namespace quorrel {
namespace {

using testing::at;
using testing::directory;
using testing::file;

constexpr std::uint64_t kMaximumFileCount = (std::uint64_t{1} << 60) - 1;

// A device the process's device table holds, so that storages carrying it with an inode below
// 2^28 take the 4-byte identity: 5, or when earlier tests filled the table, one it holds.
std::uint64_t tabledDevice() {
  IndexNodeDeviceTable& table = IndexNodeDeviceTable::shared();
  return table.indexOf(5) ? 5 : table.deviceAt(IndexNodeDeviceTable::kCapacity - 1);
}

TEST(IndexNodeTest, NewNodesCountFilesAndCarryTheirIdentity) {
  const IndexNode folder = directory("d", 512);
  EXPECT_EQ(folder.kind(), NodeKind::directory);
  EXPECT_EQ(folder.fileCount(), 0);
  EXPECT_EQ(folder.size(), 512);
  EXPECT_EQ(IndexNode("l", 3, at(1), NodeKind::symlink, std::nullopt).fileCount(), 1);

  const IndexNode anonymous = file("f", 10);
  EXPECT_EQ(anonymous->filesystemDevice(), 0U);
  EXPECT_EQ(anonymous->filesystemInode(), 0U);
  EXPECT_EQ(anonymous->packedHeader().rawValue, 0U | (1U << 4));

  const IndexNode known = file("g", 10, HardlinkID{3, 42});
  EXPECT_EQ(known->packedHeader().rawValue, 4U | (1U << 4));
  EXPECT_EQ(known.filesystemIdentity(), (HardlinkID{3, 42}));
  EXPECT_EQ(known.mtime(), at(100));
}

TEST(IndexNodeTest, DeviceNumbersBeyond32BitsAreKept) {
  const HardlinkID wide{std::uint64_t{1} << 40, 7};
  IndexNode node = file("f", 1, wide);
  EXPECT_EQ(node.filesystemIdentity(), wide);
  EXPECT_EQ(IndexNode(node).filesystemIdentity(), wide);

  IndexNode narrow = file("n", 1, HardlinkID{5, 6});
  narrow.setFilesystemIdentity(HardlinkID{0xFFFFFFFF, 8});
  EXPECT_EQ(narrow.filesystemIdentity(), (HardlinkID{0xFFFFFFFF, 8}));
  narrow.setFilesystemIdentity(std::nullopt);
  EXPECT_EQ(narrow.filesystemIdentity(), std::nullopt);
  EXPECT_EQ(narrow->filesystemDevice(), 0U);
}

// A storage keeps its name behind its other fields, its length in the packed word, so every layout
// must give the name back whole: every length up to and past the word's limit of 254 and the
// largest carved block, with and without the children slot and each form of the identity before
// it, in blocks of every rounding.
TEST(IndexNodeTest, NamesOfEveryLengthAndLayoutReadBackExactly) {
  std::vector<std::size_t> lengths(300);
  std::iota(lengths.begin(), lengths.end(), 0);
  lengths.push_back(5000);
  for (const std::size_t length : lengths) {
    std::string name(length, 'n');
    for (std::size_t index = 0; index < length; ++index) {
      name[index] = static_cast<char>(index * 7 + 1);  // any bytes, NUL and not UTF-8 included
    }
    for (const bool folder : {false, true}) {
      // Inodes from 2^28 keep the 6-, 8- and 16-byte forms out of the 4-byte one.
      constexpr std::uint64_t kLargeInode = std::uint64_t{1} << 28;
      for (const HardlinkID identity : {HardlinkID{tabledDevice(), 9}, HardlinkID{0x10302, kLargeInode},
                                        HardlinkID{0xFFFFFFFF, kLargeInode}, HardlinkID{std::uint64_t{1} << 40, kLargeInode}}) {
        SCOPED_TRACE(::testing::Message() << length << " bytes, folder " << folder << ", device " << identity.dev);
        IndexNode node(name, 3, at(1), folder ? NodeKind::directory : NodeKind::file, identity);
        if (folder) {
          node.addChild(file("child", 4));
        }
        EXPECT_EQ(node.name(), name);
        EXPECT_EQ(node.filesystemIdentity(), identity);
        EXPECT_EQ(node.mtime(), at(1));
        EXPECT_EQ(node.storage().allocatedBytes() % 4, 0U);
        EXPECT_GE(node.storage().allocatedBytes(), sizeof(IndexNodeStorage) + length);
        const IndexNode copy = IndexNode::fromParts({node.name(), node.size(), node.mtime(), node->packedHeader(),
                                                     identity.dev, identity.ino},
                                                    node.children());
        EXPECT_EQ(copy.name(), name);
        EXPECT_EQ(copy.size(), node.size());
        EXPECT_EQ(copy.filesystemIdentity(), identity);
        EXPECT_EQ(copy.children().size(), folder ? 1U : 0U);
      }
    }
  }
  // The word holds the length: a file with nothing but its 12-byte core and a 4-byte name takes the
  // smallest block.
  EXPECT_EQ(file("abcd", 0)->allocatedBytes(), 16U);
}

// A new file or link is laid out by a path of its own: it must take the block and hold the fields
// the general path (a node made from parts) gives the same item, in every width and form.
TEST(IndexNodeTest, ANewLeafTakesTheLayoutANodeMadeFromPartsTakes) {
  constexpr std::uint64_t kLargeInode = std::uint64_t{1} << 28;
  const std::optional<HardlinkID> identities[] = {std::nullopt, HardlinkID{tabledDevice(), 9},
                                                  HardlinkID{0x10302, kLargeInode}, HardlinkID{0xFFFFFFFF, kLargeInode},
                                                  HardlinkID{std::uint64_t{1} << 40, kLargeInode}};
  const std::int64_t sizes[] = {0, 1, 0xFFFF, 0x10000, 0xFFFFFFFF, std::int64_t{1} << 32, -1};
  for (const NodeKind kind : {NodeKind::file, NodeKind::symlink}) {
    for (const std::size_t length : {0U, 5U, 220U, 254U, 300U}) {
      const std::string name(length, 'x');
      for (const std::int64_t size : sizes) {
        for (const std::optional<HardlinkID>& identity : identities) {
          SCOPED_TRACE(::testing::Message() << length << " bytes, size " << size << ", identity "
                                            << identity.has_value());
          const IndexNode leaf(name, size, at(7), kind, identity);
          const IndexNode parts = IndexNode::fromParts(
              {name, size, at(7), PackedNodeKindAndFileCount::make(kind, identity.has_value(), 1),
               identity ? identity->dev : 0, identity ? identity->ino : 0},
              {});
          EXPECT_EQ(leaf.storage().allocatedBytes(), parts.storage().allocatedBytes());
          EXPECT_EQ(leaf->packedHeader().rawValue, parts->packedHeader().rawValue);
          EXPECT_EQ(leaf->hasChildrenSlot(), parts->hasChildrenSlot());
          EXPECT_EQ(leaf.name(), name);
          EXPECT_EQ(leaf.size(), size);
          EXPECT_EQ(leaf.mtime(), at(7));
          EXPECT_EQ(leaf.filesystemIdentity(), identity);
        }
      }
    }
  }
}

// A storage keeps a size (none for 0, 16, 32 or 64 bits), identity (4, 6, 8 or 16 bytes) or
// folder's file count (32 or 64 bits) in a narrower form than a wider one, so every change across
// those widths must read back exactly and leave an earlier holder its values; a folder's edited
// alone or shared, its children kept.
TEST(IndexNodeTest, SizesIdentitiesAndFileCountsOfEveryWidthSurviveEdits) {
  const std::int64_t sizes[] = {0, 1, 0xFFFF, 0x10000, 0xFFFFFFFF, std::int64_t{1} << 32, INT64_MAX, -1};
  for (const bool folder : {false, true}) {
    for (const bool shared : {false, true}) {
      for (const std::int64_t from : sizes) {
        for (const std::int64_t to : sizes) {
          SCOPED_TRACE(::testing::Message() << "size " << from << " to " << to << ", folder " << folder << ", shared " << shared);
          IndexNode node = IndexNode("a-name", from, at(1), folder ? NodeKind::directory : NodeKind::file, HardlinkID{5, 6});
          if (folder) {
            node.addChild(file("child", 0));
          }
          std::optional<IndexNode> published;
          if (shared) {
            published = node;
          }
          node.setSize(to);
          EXPECT_EQ(node.size(), to);
          EXPECT_EQ(node.name(), "a-name");
          EXPECT_EQ(node.filesystemIdentity(), (HardlinkID{5, 6}));
          EXPECT_EQ(node.children().size(), folder ? 1U : 0U);
          if (published) {
            EXPECT_EQ(published->size(), from);
            EXPECT_EQ(published->children().size(), folder ? 1U : 0U);
          }
        }
      }
    }
  }
  // An empty folder keeps no size, a small one two bytes.
  EXPECT_LT(directory("d", 0)->allocatedBytes(), directory("d", 0xFFFFFFFF)->allocatedBytes());
  const std::uint64_t device = tabledDevice();
  const std::optional<HardlinkID> identities[] = {std::nullopt,
                                                  HardlinkID{0, 0},
                                                  HardlinkID{device, (std::uint64_t{1} << 28) - 1},
                                                  HardlinkID{device, std::uint64_t{1} << 28},
                                                  HardlinkID{0x10302, 0xFFFFFFFF},
                                                  HardlinkID{0x80, 6},
                                                  HardlinkID{5, std::uint64_t{1} << 35},
                                                  HardlinkID{std::uint64_t{1} << 40, 7}};
  for (const auto& from : identities) {
    for (const auto& to : identities) {
      SCOPED_TRACE(::testing::Message() << "identity " << (from ? from->dev : 0) << ":" << (from ? from->ino : 0) << " to "
                                        << (to ? to->dev : 0) << ":" << (to ? to->ino : 0));
      IndexNode node = file("a-name", std::int64_t{1} << 33, from);
      const IndexNode published = node;
      node.setFilesystemIdentity(to);
      EXPECT_EQ(node.filesystemIdentity(), to);
      EXPECT_EQ(published.filesystemIdentity(), from);
      EXPECT_EQ(node.size(), std::int64_t{1} << 33);
      EXPECT_EQ(node.name(), "a-name");
    }
  }
  // A 1-byte name puts the 4- and 6-byte identities on either side of a rounding to 4.
  EXPECT_LT(file("n", 1, HardlinkID{device, 6})->allocatedBytes(), file("n", 1, HardlinkID{device, std::uint64_t{1} << 28})->allocatedBytes());

  for (const std::uint64_t count : {std::uint64_t{0}, std::uint64_t{0xFFFFFFFE}, std::uint64_t{0xFFFFFFFF},
                                    std::uint64_t{1} << 32, kMaximumFileCount - 1}) {
    SCOPED_TRACE(::testing::Message() << "file count " << count);
    IndexNode counted = IndexNode::fromParts(
        {"d", 7, at(1), PackedNodeKindAndFileCount::make(NodeKind::directory, true, count), device, 6}, {});
    const IndexNode published = counted;
    counted.addChild(file("a", 1));
    EXPECT_EQ(static_cast<std::uint64_t>(counted.fileCount()), count + 1);
    EXPECT_EQ(static_cast<std::uint64_t>(published.fileCount()), count);
    EXPECT_EQ(counted.size(), 8);
    EXPECT_EQ(counted.filesystemIdentity(), (HardlinkID{device, 6}));
    EXPECT_EQ(counted.name(), "d");
    ASSERT_TRUE(counted.removeChild("a").has_value());
    EXPECT_EQ(static_cast<std::uint64_t>(counted.fileCount()), count);
  }
  // A 1-byte name puts the 4- and 8-byte counts on either side of a rounding to 4.
  const IndexNode wideCounted = IndexNode::fromParts(
      {"a", 0, at(1), PackedNodeKindAndFileCount::make(NodeKind::directory, false, std::uint64_t{1} << 32), 0, 0}, {});
  EXPECT_LT(directory("a")->allocatedBytes(), wideCounted->allocatedBytes());

  IndexNode folder = directory("d");
  folder.addChild(file("a", std::int64_t{3} << 30));
  folder.addChild(file("b", std::int64_t{3} << 30));
  EXPECT_EQ(folder.size(), std::int64_t{6} << 30);
}

TEST(IndexNodeTest, ANewNameMakesANewStorageAndLeavesSharersTheOldName) {
  IndexNode folder = directory("old-name-of-the-folder", 7);
  folder.addChild(file("x", 100, HardlinkID{1, 2}));
  folder.setFilesystemIdentity(HardlinkID{std::uint64_t{1} << 40, 3});
  const IndexNode published = folder;

  folder.setName("n");
  EXPECT_EQ(folder.name(), "n");
  EXPECT_EQ(published.name(), "old-name-of-the-folder");
  EXPECT_FALSE(folder.isSameNode(published));
  EXPECT_EQ(folder.size(), 107);
  EXPECT_EQ(folder.fileCount(), 1);
  EXPECT_EQ(folder.filesystemIdentity(), (HardlinkID{std::uint64_t{1} << 40, 3}));
  EXPECT_TRUE(folder.children().sharesStorageWith(published.children()));

  const std::int64_t liveBefore = IndexNodeStorageAllocator::liveBlockCount();
  IndexNode alone = file("a", 1);
  for (int round = 0; round < 100; ++round) {
    alone.setName(std::string(static_cast<std::size_t>(round % 40), 'r'));
  }
  EXPECT_EQ(IndexNodeStorageAllocator::liveBlockCount(), liveBefore + 1) << "renames left storages behind";
}

TEST(IndexNodeTest, ChildEditsAdjustSizeAndFileCountByTheDifference) {
  IndexNode folder = directory("d");
  folder.addChild(file("x", 100));
  EXPECT_EQ(folder.size(), 100);
  EXPECT_EQ(folder.fileCount(), 1);

  folder.setChild(file("x", 40), "x");
  EXPECT_EQ(folder.size(), 40);
  EXPECT_EQ(folder.fileCount(), 1);

  IndexNode three = directory("x");
  for (const char* name : {"a", "b", "c"}) {
    three.addChild(file(name, 100));
  }
  folder.setChild(three, "x");
  EXPECT_EQ(folder.size(), 300);
  EXPECT_EQ(folder.fileCount(), 3);

  const auto removed = folder.removeChild("x");
  ASSERT_TRUE(removed.has_value());
  EXPECT_TRUE(removed->isSameNode(three));
  EXPECT_EQ(folder.size(), 0);
  EXPECT_EQ(folder.fileCount(), 0);
}

TEST(IndexNodeTest, EditsCopyASharedStorageAndLeaveOtherHoldersUntouched) {
  IndexNode original = directory("d", 7);
  original.addChild(file("a", 1));
  IndexNode edited = original;

  EXPECT_FALSE(edited.removeChild("missing").has_value());
  EXPECT_TRUE(edited.isSameNode(original));  // nothing removed, nothing copied

  edited.addChild(file("b", 2));
  EXPECT_FALSE(edited.isSameNode(original));
  EXPECT_EQ(original.size(), 8);
  EXPECT_EQ(original.fileCount(), 1);
  EXPECT_EQ(original.children().size(), 1U);
  EXPECT_EQ(edited.size(), 10);
  EXPECT_TRUE(edited.children().find("a")->isSameNode(*original.children().find("a")));

  // A storage held only by its handle is edited in place.
  const IndexNodeStorage* before = &edited.storage();
  edited.addChild(file("c", 3));
  EXPECT_EQ(&edited.storage(), before);
}

TEST(IndexNodeTest, CopyClearsTheReservedBitAndUnknownIdentityNumbersAndSharesChildren) {
  IndexNode source = directory("d");
  source.addChild(file("a", 1));
  IndexNodeStorage& storage = source.mutableStorage();
  storage.setPackedHeader({storage.packedHeader().rawValue | PackedNodeKindAndFileCount::kReservedBit});

  const IndexNode copy = IndexNode::fromParts({source.name(), 1, at(2), source->packedHeader(), 9, 9}, {});
  EXPECT_EQ(copy->packedHeader().rawValue & PackedNodeKindAndFileCount::kReservedBit, 0U);
  EXPECT_EQ(copy->filesystemDevice(), 0U);  // identity bit clear: numbers not kept

  const IndexNode holder = source;
  source.makeUnique();
  EXPECT_FALSE(source.isSameNode(holder));
  EXPECT_EQ(source->packedHeader().rawValue & PackedNodeKindAndFileCount::kReservedBit, 0U);
  EXPECT_TRUE(source.children().sharesStorageWith(holder.children()));
}

// A file's storage keeps a count of 0 or 1 without a slot for it; one made with a larger count has
// the slot.
TEST(IndexNodeTest, KindAndFileCountSettersKeepTheOtherBits) {
  IndexNode node = IndexNode::fromParts({"f", 1, at(1), PackedNodeKindAndFileCount::make(NodeKind::file, true, 2), 1, 2}, {});
  IndexNodeStorage& storage = node.mutableStorage();
  storage.setFileCount(5);
  storage.setKind(NodeKind::symlink);
  EXPECT_EQ(node.kind(), NodeKind::symlink);
  EXPECT_EQ(node.fileCount(), 5);
  EXPECT_TRUE(storage.packedHeader().identityKnown());
  storage.setFileCount(kMaximumFileCount);
  EXPECT_EQ(static_cast<std::uint64_t>(node.fileCount()), kMaximumFileCount);
  EXPECT_EQ(node.filesystemIdentity(), (HardlinkID{1, 2}));

  IndexNode plain = file("g", 1);
  EXPECT_FALSE(plain->canHoldFileCount(2));
  plain.mutableStorage().setFileCount(0);
  plain.mutableStorage().setKind(NodeKind::symlink);
  EXPECT_EQ(plain.fileCount(), 0);
  EXPECT_EQ(plain.kind(), NodeKind::symlink);
  EXPECT_EQ(IndexNode(plain).fileCount(), 0);
}

TEST(IndexNodeTest, AFileGivenChildrenBecomesADirectoryShapedCopy) {
  IndexNode node = file("f", 5);
  node.mutableStorage().setKind(NodeKind::directory);
  node.mutableStorage().setFileCount(0);
  node.addChild(file("a", 1));
  EXPECT_EQ(node.size(), 6);
  EXPECT_EQ(node.children().size(), 1U);
}

TEST(IndexNodeTest, FreeingAVeryDeepTreeNeedsNoDeepRecursion) {
  const std::int64_t liveBefore = IndexNodeStorageAllocator::liveBlockCount();
  {
    IndexNode chain = file("leaf", 1);
    for (int depth = 0; depth < 300'000; ++depth) {
      IndexNode parent = directory("d");
      parent.addChild(std::move(chain));
      chain = std::move(parent);
    }
    EXPECT_EQ(chain.fileCount(), 1);
  }
  EXPECT_EQ(IndexNodeStorageAllocator::liveBlockCount(), liveBefore);
}

TEST(IndexNodeTest, ReadersOnOtherThreadsKeepTheirTreeWhileTheOwnerEdits) {
  IndexNode root = directory("root");
  for (int index = 0; index < 64; ++index) {
    root.addChild(file("f" + std::to_string(index), 1));
  }
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  const IndexNode published = root;
  for (int reader = 0; reader < 4; ++reader) {
    readers.emplace_back([&stop, published] {
      while (!stop.load()) {
        IndexNode local = published;
        std::int64_t total = 0;
        for (const IndexNodeView child : local.children()) {
          IndexNode held(child);
          total += held.size();
        }
        EXPECT_EQ(total, 64);
      }
    });
  }
  for (int round = 0; round < 2000; ++round) {
    IndexNode next = root;
    next.setChild(file("f" + std::to_string(round % 64), 2), "f" + std::to_string(round % 64));
    root = std::move(next);
  }
  stop = true;
  for (auto& reader : readers) {
    reader.join();
  }
  EXPECT_EQ(published.size(), 64);
  EXPECT_EQ(root.size(), 128);
}

// The word counts up to 2^14 - 2 holders and a process-wide table the rest, until the count falls
// back to 2^13 - 1: every crossing, either way and at the exact holder counts, keeps the count right
// and frees the storage once, with its last holder.
TEST(IndexNodeTest, HoldersBeyondTheWordsLimitAreCountedExactly) {
  const std::int64_t liveBefore = IndexNodeStorageAllocator::liveBlockCount();
  std::vector<IndexNode> holders{file("shared", 1)};
  for (const std::size_t count : {40'000, 9'000, 16'383, 8'192, 8'191, 16'382, 16'383, 16'384, 2, 30'000, 1}) {
    SCOPED_TRACE(::testing::Message() << count << " holders");
    while (holders.size() < count) {
      holders.push_back(holders.front());
    }
    while (holders.size() > count) {
      holders.pop_back();
      ASSERT_EQ(holders.front()->isUniquelyReferenced(), holders.size() == 1);
    }
    EXPECT_EQ(holders.front()->isUniquelyReferenced(), count == 1);
    EXPECT_EQ(IndexNodeStorageAllocator::liveBlockCount(), liveBefore + 1);
    EXPECT_EQ(holders.back().name(), "shared");
  }
  holders.clear();
  EXPECT_EQ(IndexNodeStorageAllocator::liveBlockCount(), liveBefore);
}

// Published trees are dropped on readers' threads: holders taken and dropped at once on many
// threads move the count between the word and the table again and again.
TEST(IndexNodeTest, ThreadsHoldingOneStorageAcrossTheWordsLimitKeepItsCountExact) {
  const std::int64_t liveBefore = IndexNodeStorageAllocator::liveBlockCount();
  {
    const IndexNode shared = file("shared", 1);
    std::vector<std::thread> threads;
    for (std::size_t thread = 0; thread < 8; ++thread) {
      threads.emplace_back([&shared, thread] {
        std::vector<IndexNode> held;
        for (int round = 0; round < 20; ++round) {
          held.assign(2'000 + 500 * thread, shared);
          EXPECT_FALSE(shared->isUniquelyReferenced());
          held.clear();
        }
      });
    }
    for (auto& thread : threads) {
      thread.join();
    }
    EXPECT_TRUE(shared->isUniquelyReferenced());
  }
  EXPECT_EQ(IndexNodeStorageAllocator::liveBlockCount(), liveBefore);
}

TEST(IndexNodeDeathTest, BrokenInvariantsStopTheProcess) {
  EXPECT_DEATH(
      {
        IndexNode node = file("f", 1);
        node.mutableStorage().setPackedHeader({3});
        static_cast<void>(node.kind());
      },
      "kind bits hold 3");
  EXPECT_DEATH(
      {
        IndexNode node = file("f", 1);
        node.mutableStorage().setFileCount(kMaximumFileCount + 1);
      },
      "file count beyond 60 bits");
  EXPECT_DEATH(
      {
        IndexNode folder = directory("d");
        const IndexNode big = IndexNode::fromParts(
            {"big", 1, at(1), PackedNodeKindAndFileCount::make(NodeKind::file, false, kMaximumFileCount), 0, 0}, {});
        folder.addChild(file("one", 1));
        folder.addChild(big);
      },
      "file count beyond 60 bits");
  EXPECT_DEATH(
      {
        IndexNode folder = directory("d", INT64_MAX);
        folder.addChild(file("one", 1));
      },
      "node size overflow");
  EXPECT_DEATH(
      {
        IndexNode folder = directory("d");
        folder.addChild(file("a", 1));
        folder.addChild(file("a", 2));
      },
      "child name already present");
  // A storage beyond the node range (trees past 16 GiB of nodes) has no 32-bit reference.
  EXPECT_DEATH(
      {
        alignas(8) static char outside[64] = {};
        static_cast<void>(IndexNodeAddressSpace::referenceOf(reinterpret_cast<const IndexNodeStorage*>(outside)));
      },
      "outgrew 16 GiB of nodes");
}

}  // namespace
}  // namespace quorrel
