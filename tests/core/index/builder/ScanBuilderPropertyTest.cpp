// Random scans with file-system changes mixed in, checked against a plain model and a recount of
// the builder's counters from scratch at every snapshot.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "tests/core/index/builder/ScanBuilderTestSupport.h"
#include "core/index/builder/ScanBuilder.h"

namespace quorrel {
namespace {

using testing::atSecond;
using testing::metadataOf;
using testing::ModelNode;

// No components give the root's own path, which is how an empty path reaches the builder.
std::string joined(const std::vector<std::string>& components) {
  std::string path = "/scan/root";
  for (const std::string& component : components) {
    path += "/" + component;
  }
  return path;
}

// One seeded run. Every edit goes to the builder and to model_ alike, and verify() compares the
// two, checks the counters and records what was published, so the next verify() can tell new
// storages from shared ones.
class RandomScan {
 public:
  explicit RandomScan(unsigned seed) : random_(seed) {}

  void run() {
    generateTree();
    for (const Event& event : scanOrder_) {
      if (event.completion) {
        // The result is not checked: disturb() may have removed the directory or given it another
        // identity since it was reported, and then the completion finds nothing.
        builder_.completeDirectory(joined(event.components), event.identity);
      } else {
        insert(event.components, event.kind, event.size, event.identity);
      }
      disturb();
    }
    verify();
    const IndexNode finalRoot = builder_.finalize().root;
    testing::expectTreeMatches(finalRoot, model_, "", &builder_.metadataStore());
    for (const auto& [snapshot, model] : published_) {
      // No store is passed for these older trees, since the metadata binding of a rebuilt folder
      // moves on to its newest node.
      testing::expectTreeMatches(snapshot, model, "", nullptr);  // never changed after publication
    }
  }

 private:
  struct Event {
    std::vector<std::string> components;
    NodeKind kind = NodeKind::file;
    std::int64_t size = 0;
    HardlinkID identity;
    bool completion = false;
  };

  // Gives 0 to below - 1. The distribution needs below to be at least 1, so callers must not pass
  // the size of an empty container.
  int roll(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

  // There are 7 * 40 = 280 possible names, few enough to come up twice, and none equals a name
  // that generateTree() makes.
  std::string freshName() {
    static const char* const kStems[] = {"a", "b", "data", "x", "cache", "node_modules", "very-long-component-name"};
    return std::string(kStems[roll(7)]) + std::to_string(roll(40));
  }

  // A random tree of directories and files, emitted in scan order: a directory, its files, its
  // subdirectories, then its completion.
  void generateTree() {
    struct Directory {
      std::vector<std::string> components;
      std::vector<std::size_t> subdirectories;
      std::vector<std::string> files;
      std::uint64_t inode;
    };
    // Index 0 stands for the root, with no components.
    std::vector<Directory> directories{{{}, {}, {}, 0}};
    for (int count = 0; count < 40; ++count) {
      const auto parent = static_cast<std::size_t>(roll(static_cast<int>(directories.size())));
      Directory child{directories[parent].components, {}, {}, nextInode_++};
      child.components.push_back("d" + std::to_string(count) + (roll(3) == 0 ? "-with-a-long-name" : ""));
      // The size before the push is the index the child is about to get. Directories refer to each
      // other by index because push_back may move the elements.
      directories[parent].subdirectories.push_back(directories.size());
      directories.push_back(std::move(child));
    }
    for (int count = 0; count < 250; ++count) {
      directories[static_cast<std::size_t>(roll(static_cast<int>(directories.size())))].files.push_back(
          "f" + std::to_string(count) + (roll(4) == 0 ? ".long-extension" : ""));
    }
    // A lambda cannot name itself, so it is passed to itself as self in order to recurse.
    const auto emit = [&](const auto& self, std::size_t index) -> void {
      const Directory& directory = directories[index];
      // The builder has its root from the start, so the root gets neither a record nor a
      // completion.
      if (index != 0) {
        scanOrder_.push_back({directory.components, NodeKind::directory, 0, {1, directory.inode}, false});
      }
      for (const std::string& name : directory.files) {
        std::vector<std::string> components = directory.components;
        components.push_back(name);
        // The empty identity is only a placeholder: insert() picks the identity of anything that
        // is not a directory.
        scanOrder_.push_back({components, roll(10) == 0 ? NodeKind::symlink : NodeKind::file, roll(1000), {}, false});
      }
      for (std::size_t subdirectory : directory.subdirectories) {
        self(self, subdirectory);
      }
      if (index != 0) {
        scanOrder_.push_back({directory.components, NodeKind::directory, 0, {1, directory.inode}, true});
      }
    };
    emit(emit, 0);
  }

  // Directories come with size 0, as the scanner reports them.
  void insert(const std::vector<std::string>& components, NodeKind kind, std::int64_t size,
              std::optional<HardlinkID> identity) {
    const std::uint64_t inode = nextInode_++;
    if (kind != NodeKind::directory) {
      // One file in five has no identity. A directory keeps the one passed in, because its later
      // completion has to name the same inode.
      identity = roll(5) == 0 ? std::nullopt : std::optional(HardlinkID{1, inode});
    }
    // Metadata is made from the inode, so it needs an identity.
    const bool withMetadata = identity && roll(3) == 0;
    const Timestamp mtime = atSecond(roll(5));
    builder_.insert(joined(components), size, mtime, kind, withMetadata ? metadataOf(identity->ino) : nullptr, identity,
                    std::nullopt, ScanFileLinkMultiplicity::single);
    model_.insert(components, 0, kind, size, mtime, identity, withMetadata);
  }

  // A path of the model: of any node, or of a directory only.
  std::vector<std::string> existingPath(bool directoriesOnly) {
    std::vector<std::string> components;
    const ModelNode* node = &model_;
    // Each level is entered with a chance of two in three, and an empty result means the root. The
    // test for children comes first, since roll() needs a positive bound.
    while (!node->children.empty() && roll(3) != 0) {
      auto child = node->children.begin();
      std::advance(child, roll(static_cast<int>(node->children.size())));
      // Drawing a file ends the walk at the directory reached so far instead of drawing again.
      if (directoriesOnly && child->second.kind != NodeKind::directory) {
        break;
      }
      components.push_back(child->first);
      node = &child->second;
    }
    return components;
  }

  // File-system changes while the scan runs, and publications.
  void disturb() {
    // Of the 40 outcomes 7 do something: five kinds of edit and two that verify. The other 33
    // leave the scan alone.
    switch (roll(40)) {
      case 0: {  // an item disappears
        const std::vector<std::string> path = existingPath(false);
        const bool present = !path.empty() && model_.find(path) != nullptr;
        // An empty path is the root, which the builder must refuse to remove. The && then also
        // keeps the model from removing anything.
        EXPECT_EQ(builder_.remove(joined(path)), present && model_.remove(path, 0));
        break;
      }
      case 1: {  // an item changes, or reappears with another kind
        std::vector<std::string> path = existingPath(false);
        if (path.empty()) {
          break;
        }
        const ModelNode* node = model_.find(path);
        const bool flip = roll(3) == 0;
        // The comparison acts as an exclusive or: a directory stays one unless flipped, and a file
        // or symlink becomes a file unless flipped. The kind is settled before insert() changes
        // the model that node points into.
        const NodeKind kind = (node->kind == NodeKind::directory) != flip ? NodeKind::directory : NodeKind::file;
        insert(path, kind, kind == NodeKind::directory ? 0 : roll(1000),
               kind == NodeKind::directory ? std::optional(HardlinkID{1, nextInode_++}) : std::nullopt);
        break;
      }
      case 2: {  // an item appears below directories the scan has not reported
        std::vector<std::string> path = existingPath(true);
        // One to three new names are added, so up to two folders on the way may be unknown to both
        // builder and model.
        for (int extra = roll(3) + 1; extra > 0; --extra) {
          path.push_back(freshName());
        }
        const NodeKind kind = roll(4) == 0 ? NodeKind::directory : NodeKind::file;
        insert(path, kind, kind == NodeKind::directory ? 0 : roll(1000), HardlinkID{1, nextInode_++});
        break;
      }
      case 3: {  // a directory is sealed before the scanner is done with it
        const std::vector<std::string> path = existingPath(true);
        const ModelNode* node = model_.find(path);
        // A folder without an identity cannot be completed by one. Completing an already sealed
        // directory still returns true, so the expectation holds on a repeat.
        if (!path.empty() && node->identity) {
          EXPECT_TRUE(builder_.completeDirectory(joined(path), *node->identity)) << joined(path);
        }
        break;
      }
      case 4:
        // The model is not told, so the builder has to ignore this path for the trees to agree.
        builder_.insert("/scan/elsewhere/f", 1, atSecond(1), NodeKind::file, nullptr, std::nullopt, std::nullopt,
                        ScanFileLinkMultiplicity::single);
        break;
      case 5:
      case 6:
        verify();
        break;
      default:
        break;
    }
  }

  // Each shell's count of marked children is what a snapshot trusts to stop looking for them.
  static void expectMarkCountsMatch(const ScanBuilderNode& shell) {
    std::size_t marked = 0;
    for (const ScanBuilderChild& child : shell.children.entries()) {
      // Marks are counted on sealed children too, but only mutable ones have a shell to go down
      // into.
      marked += child.isMarkedChanged() ? 1 : 0;
      if (child.isMutable()) {
        expectMarkCountsMatch(child.shell());
      }
    }
    EXPECT_EQ(shell.children.markedCount(), marked) << shell.name.view();
  }

  void verify() {
    // This has to run before the snapshot, which relies on these counts.
    expectMarkCountsMatch(builder_.root());
    const IndexNode root = builder_.snapshot();
    testing::expectTreeMatches(root, model_, "", &builder_.metadataStore());

    const auto counted = testing::recount(builder_);
    EXPECT_EQ(builder_.logicalStructureCounts(), counted.logical);
    EXPECT_EQ(builder_.representationCounts(), counted.representation);
    // This is a high-water mark, so it may exceed the present count but never lie below it.
    EXPECT_GE(builder_.maximumMutableNodeShellCount(), counted.shellCount);
    EXPECT_EQ(builder_.saturatedCounterChangeCount(), 0U);

    // The tracker counts the sealed storages that the last published tree does not share.
    std::unordered_set<const IndexNodeStorage*> sealed;
    testing::collectSealedStorages(builder_.root(), sealed);
    std::uint64_t currentOnly = 0;
    for (const IndexNodeStorage* storage : sealed) {
      // reference_ still holds the tree of the verify() before this one; on the first call it is
      // empty and every sealed storage counts.
      currentOnly += reference_.contains(storage) ? 0 : 1;
    }
    EXPECT_EQ(builder_.currentOnlyImmutableOwnershipTracker().shape().nodeCount, currentOnly);
    EXPECT_EQ(builder_.saturatedOwnershipChangeCount(), 0U);

    // Every identity entry names a shell of the tree that carries that identity.
    builder_.mutableDirectoryByIdentity().forEach([](const HardlinkID& identity, const MutableDirectoryLocation& location) {
      // An entry gives a parent and a name, so the child is looked up afresh in the parent's
      // children.
      const ScanBuilderChild* entry = location.parent->children.find(location.name.view());
      ASSERT_TRUE(entry != nullptr && entry->isMutable());
      EXPECT_EQ(entry->shell().filesystemIdentity(), identity);
    });

    // The reference set and the tracker start over together. Resetting only one would measure the
    // next round against two different trees.
    reference_.clear();
    testing::collectStorages(root, reference_);
    builder_.currentOnlyImmutableOwnershipTracker().reset();
    // The model is copied as it stands now, so run() can compare this snapshot again after all
    // later edits.
    published_.emplace_back(root, model_);
  }

  std::mt19937 random_;
  // The root has inode 0 and nextInode_ starts at 1, so no item shares the root's identity.
  ScanBuilder builder_{"/scan/root", std::nullopt, nullptr, HardlinkID{1, 0}, FilesystemMetadataCapturePolicy::unbounded()};
  ModelNode model_;
  std::vector<Event> scanOrder_;
  std::uint64_t nextInode_ = 1;
  // Addresses are only compared. published_ holds the roots they came from, so a new storage
  // cannot turn up at one of them.
  std::unordered_set<const IndexNodeStorage*> reference_;
  std::vector<std::pair<IndexNode, ModelNode>> published_;
};

TEST(ScanBuilderPropertyTest, RandomScansWithChangesMatchTheModelAndARecount) {
  // Fixed seeds make a failing run repeatable with the same standard library, and the trace names
  // the seed.
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    RandomScan(seed).run();
    if (HasFailure()) {
      break;
    }
  }
}

}  // namespace
}  // namespace quorrel
