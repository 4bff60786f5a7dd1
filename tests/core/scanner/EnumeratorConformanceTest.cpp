// Every road hands out the same records for the same tree: the same entries (per directory,
// in any sibling order), the same completions with the same counts and the same issues, with the
// same fields filled. Paths are compared after mapping into the selected namespace, as the
// scanner records them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/scanner/DirectoryReadIssue.h"
#include "tests/core/scanner/ChildProcess.h"
#include "tests/core/scanner/EnumerationWalk.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::makeDirectory;
using testing::TemporaryDirectory;
using testing::WalkLog;

// A walk that tracks everything counts count + 1 nodes here, the directory itself included.
void makeFiles(const TemporaryDirectory& root, const std::string& directory, int count) {
  makeDirectory(root / directory);
  for (int index = 0; index < count; ++index) {
    root.writeFile(directory + "/f" + std::to_string(index));
  }
}

// The assertions return from this helper only, so a failed step marks the test as failed while the
// caller goes on.
void makeSocket(const std::string& path) {
  const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(descriptor, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly shorter, since copy() adds no terminator: the last byte stays zero from the
  // initialisation above. A long temporary path would fail here.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  EXPECT_EQ(bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  // Closing the descriptor leaves the socket's name in the file system, which is what the walk has
  // to find.
  close(descriptor);
}

// Zero means the directory was not completed. A completed one counts itself and so is at least 1.
std::int64_t countOf(const WalkLog& log, const std::string& path) {
  const auto completion = log.completions.find(path);
  return completion == log.completions.end() ? 0 : completion->second.representedNodeCount;
}

// The set orders whole records, stat data included, so a path alone cannot be looked up directly
// and the entries are scanned.
bool hasEntry(const WalkLog& log, const std::string& path) {
  for (const auto& entry : log.entries) {
    if (entry.path == path) {
      return true;
    }
  }
  return false;
}

// One tree to compare: build fills an empty root, excludedPaths names what the policy leaves out,
// and check looks at the log the walks agreed on. The name becomes part of the test's name, so it
// has to be unique and made of letters and digits.
struct TreeCase {
  std::string name;
  std::function<void(const TemporaryDirectory&)> build;
  std::function<void(const WalkLog&, const TemporaryDirectory&)> check;
  // The paths depend on the temporary root, which exists only once the test runs, hence a function
  // instead of a set. By default nothing is excluded.
  std::function<std::set<std::string>(const TemporaryDirectory&)> excludedPaths = [](const auto&) {
    return std::set<std::string>{};
  };
};

// Walks `root` every way with the scanner's rule and expects the same log; returns it.
WalkLog walkEveryWay(const std::string& root, const std::set<std::string>& excludedPaths = {}) {
  // The root's own device is the reference, so a directory on another device is tracked but not
  // descended into.
  const EntrySettlePolicy policy = testing::scannerLikePolicy(testing::deviceOf(root), excludedPaths);
  const WalkLog fast = testing::walkFast(root, policy);
  const WalkLog parallel = testing::walkParallel(root, policy);
  const WalkLog ordered = testing::walkOrdered(root, policy);
  EXPECT_EQ(fast, ordered);
  EXPECT_EQ(parallel, ordered);
  // Comparing logs ignores the order of steps, so the order of each walk is checked separately.
  testing::expectSubtreeOrder(fast);
  testing::expectSubtreeOrder(parallel);
  testing::expectSubtreeOrder(ordered);
  // The logs are expected to be equal, so one of them can stand for the others in the caller's
  // checks; only the steps may be ordered differently.
  return fast;
}

const std::vector<TreeCase>& treeCases() {
  // Built on the first call, which comes while the suite is being registered, so it does not
  // depend on the initialisation order of globals.
  static const std::vector<TreeCase> cases{
      {"EmptyRoot", [](const auto&) {},
       [](const WalkLog& log, const auto&) {
         EXPECT_TRUE(log.entries.empty());
         EXPECT_TRUE(log.completions.empty());
         EXPECT_TRUE(log.issues.empty());
         EXPECT_EQ(log.terminalStepIndex, 6U);
       }},
      {"CountsEveryTrackedNodeBelowADirectory",
       [](const TemporaryDirectory& root) {
         makeDirectory(root / "a");
         root.writeFile("a/one", "1");
         root.writeFile("a/two", "22");
         makeDirectory(root / "a/empty");
         makeDirectory(root / "a/deep");
         makeDirectory(root / "a/deep/er");
         root.writeFile("a/deep/er/leaf");
         root.writeFile("top");
       },
       [](const WalkLog& log, const TemporaryDirectory& root) {
         // Counts add up from the bottom: empty is 1, er is itself and leaf, deep is 1 + 2 = 3,
         // and a is itself, one, two, empty and deep, so 1 + 1 + 1 + 1 + 3 = 7.
         EXPECT_EQ(countOf(log, root / "a/empty"), 1);
         EXPECT_EQ(countOf(log, root / "a/deep/er"), 2);
         EXPECT_EQ(countOf(log, root / "a/deep"), 3);
         EXPECT_EQ(countOf(log, root / "a"), 7);
         EXPECT_EQ(log.completions.size(), 4U);  // never the root
         // The entries are a, one, two, empty, deep, er, leaf and top.
         EXPECT_EQ(log.entries.size(), 8U);
         EXPECT_FALSE(hasEntry(log, root.path()));
         struct stat statBuffer {};
         ASSERT_EQ(lstat((root / "a").c_str(), &statBuffer), 0);
         // The identity given at settling has to come back unchanged with the completion.
         EXPECT_EQ(log.completions.at(root / "a").identity, HardlinkID::fromStat(statBuffer));
       }},
      {"LeavesExcludedDirectoriesUnwalkedAndUncounted",
       [](const TemporaryDirectory& root) {
         makeDirectory(root / "kept");
         makeDirectory(root / "kept/skipped");
         root.writeFile("kept/skipped/hidden");
         root.writeFile("kept/file");
         root.writeFile("kept/ignored");
       },
       [](const WalkLog& log, const TemporaryDirectory& root) {
         EXPECT_TRUE(hasEntry(log, root / "kept/skipped"));  // handed out, then settled untracked
         EXPECT_FALSE(hasEntry(log, root / "kept/skipped/hidden"));
         EXPECT_FALSE(log.completions.contains(root / "kept/skipped"));
         // The directory itself and file; the excluded directory and the excluded file add
         // nothing.
         EXPECT_EQ(countOf(log, root / "kept"), 2);
       },
       [](const TemporaryDirectory& root) {
         // One directory and one plain file, since exclusion has to keep both out of the count.
         return std::set<std::string>{root / "kept/skipped", root / "kept/ignored"};
       }},
      {"CrossesPageBoundaries",
       [](const TemporaryDirectory& root) {
         // Exactly one full page, one entry beyond it, and 700 entries spread over pages of 256,
         // 256 and 188.
         makeFiles(root, "full", 256);
         makeFiles(root, "overfull", 257);
         makeFiles(root, "many", 700);
       },
       [](const WalkLog& log, const TemporaryDirectory& root) {
         EXPECT_EQ(countOf(log, root / "full"), 257);
         EXPECT_EQ(countOf(log, root / "overfull"), 258);
         EXPECT_EQ(countOf(log, root / "many"), 701);
         // The last 3 are the directories themselves, which are entries of the root.
         EXPECT_EQ(log.entries.size(), 256U + 257U + 700U + 3U);
       }},
      {"RecordsSpecialFilesAndLinksWithoutOpeningOrFollowingThem",
       [](const TemporaryDirectory& root) {
         makeDirectory(root / "target");
         root.writeFile("target/inside");
         // The link leads to a directory with a file in it, so following it would produce
         // link/inside and a completion for link.
         ASSERT_EQ(symlink("target", (root / "link").c_str()), 0);
         ASSERT_EQ(symlink("nowhere", (root / "dangling").c_str()), 0);
         // A plain blocking open of a fifo for reading waits for a writer, so a walk that opened
         // its entries could hang here.
         ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0644), 0);
         makeSocket(root / "socket");
         root.writeFile("original", "data");
         ASSERT_EQ(link((root / "original").c_str(), (root / "hardlink").c_str()), 0);
         // A device node needs privilege; without it the tree simply lacks one.
         mknod((root / "device").c_str(), S_IFCHR | 0600, makedev(1, 3));
       },
       [](const WalkLog& log, const TemporaryDirectory& root) {
         std::set<std::string> kinds;
         for (const auto& entry : log.entries) {
           ASSERT_TRUE(entry.stat) << entry.path;
           const unsigned type = entry.stat->mode & S_IFMT;
           // Pairs the last name with the file type bits: a symbolic link called link becomes
           // "link:40960", which is octal 120000 in decimal.
           kinds.insert(std::string(lastPathComponent(entry.path)) + ":" + std::to_string(type));
         }
         EXPECT_TRUE(kinds.contains("link:" + std::to_string(S_IFLNK)));
         EXPECT_TRUE(kinds.contains("dangling:" + std::to_string(S_IFLNK)));
         EXPECT_TRUE(kinds.contains("fifo:" + std::to_string(S_IFIFO)));
         EXPECT_TRUE(kinds.contains("socket:" + std::to_string(S_IFSOCK)));
         EXPECT_FALSE(hasEntry(log, root / "link/inside"));
         // The directory and inside, counted once although link leads to the same place.
         EXPECT_EQ(countOf(log, root / "target"), 2);
         EXPECT_FALSE(log.completions.contains(root / "link"));
         EXPECT_TRUE(log.issues.empty());
       }},
      {"HandsOutEveryNameOfAFileLinkedFromSeveralFolders",
       [](const TemporaryDirectory& root) {
         makeDirectory(root / "one");
         makeDirectory(root / "two");
         makeDirectory(root / "two/deeper");
         root.writeFile("one/original", "data");
         ASSERT_EQ(link((root / "one/original").c_str(), (root / "two/again").c_str()), 0);
         ASSERT_EQ(link((root / "one/original").c_str(), (root / "two/deeper/third").c_str()), 0);
       },
       [](const WalkLog& log, const TemporaryDirectory& root) {
         std::set<std::uint64_t> inodes;
         for (const std::string name : {"one/original", "two/again", "two/deeper/third"}) {
           for (const auto& entry : log.entries) {
             if (entry.path == root / name) {
               ASSERT_TRUE(entry.stat);
               // The names lie in three different folders, yet each record has to carry the link
               // count of the shared file.
               EXPECT_EQ(entry.stat->linkCount, 3U);
               inodes.insert(entry.stat->inode);
             }
           }
         }
         // One inode behind the names shows that they were reported as the same file.
         EXPECT_EQ(inodes.size(), 1U);
         // Two itself, again, deeper and third: a further name of a file already seen still counts
         // as a node.
         EXPECT_EQ(countOf(log, root / "two"), 4);
       }},
      {"WalksDeepNestingBeyondTheOpenDescriptors",
       [](const TemporaryDirectory& root) {
         std::string path = "d";
         // Each round makes a directory with one file f and then lengthens the path, giving d,
         // d/d, d/d/d and so on for 80 levels.
         for (int level = 0; level < 80; ++level, path += "/d") {
           makeDirectory(root / path);
           root.writeFile(path + "/f");
         }
       },
       [](const WalkLog& log, const TemporaryDirectory& root) {
         // 80 directories and 80 files, all below or at the topmost d.
         EXPECT_EQ(countOf(log, root / "d"), 160);
         EXPECT_EQ(log.completions.size(), 80U);
         EXPECT_TRUE(log.issues.empty());
       }},
      {"KeepsNamesAsBytes",
       [](const TemporaryDirectory& root) {
         makeDirectory(root / "new\nline");
         // The space after \xfe ends the hex escape; a hex digit in its place would be read as
         // part of it. The two bytes are not valid UTF-8, so any conversion to text on the way
         // would alter the name.
         root.writeFile("new\nline/\xff\xfe not utf-8");
         root.writeFile("tab\there");
       },
       [](const WalkLog& log, const TemporaryDirectory& root) {
         EXPECT_TRUE(hasEntry(log, root / "new\nline/\xff\xfe not utf-8"));
         EXPECT_TRUE(hasEntry(log, root / "tab\there"));
         EXPECT_EQ(countOf(log, root / "new\nline"), 2);
       }},
  };
  return cases;
}

class EnumeratorConformanceTest : public ::testing::TestWithParam<TreeCase> {};

TEST_P(EnumeratorConformanceTest, EveryRoadHandsOutTheSameRecords) {
  const TreeCase& treeCase = GetParam();
  TemporaryDirectory root;
  // The tree has to be complete before the first walk, since the walks are compared with each
  // other and a change between them would show as a difference.
  treeCase.build(root);
  const WalkLog log = walkEveryWay(root.path(), treeCase.excludedPaths(root));
  treeCase.check(log, root);
}

// Names each instance after its case, so a failure shows the kind of tree and not just an index.
INSTANTIATE_TEST_SUITE_P(Trees, EnumeratorConformanceTest, ::testing::ValuesIn(treeCases()),
                         [](const auto& treeCase) { return treeCase.param.name; });

// Permission checks do not apply to root, so these walks run in a child that dropped to nobody.
class UnreadableTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs in the child as well. The child gets the path of the tree as its argument, so it
    // builds nothing and leaves root_ empty.
    if (testing::childArgument()) {
      return;  // the parent's tree
    }
    const TemporaryDirectory& root = root_.emplace();
    ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);  // a fresh temporary directory is private
    makeDirectory(root / "tree");
    makeDirectory(root / "tree/locked");
    root.writeFile("tree/locked/secret");
    makeDirectory(root / "tree/searchless");
    root.writeFile("tree/searchless/unstattable");
    root.writeFile("tree/readable", "x");
    makeDirectory(root / "lockedRoot");
    root.writeFile("lockedRoot/secret");
    // Permissions are taken away only after the files are written; an unprivileged user could not
    // create them afterwards.
    ASSERT_EQ(chmod((root / "tree/locked").c_str(), 0), 0);
    // Read without search permission: the names can be listed, but lstat on them fails with
    // EACCES.
    ASSERT_EQ(chmod((root / "tree/searchless").c_str(), 0644), 0);
    ASSERT_EQ(chmod((root / "lockedRoot").c_str(), 0), 0);
  }
  void TearDown() override {
    // Empty in the child, which must leave the modes alone. In the parent this runs before root_
    // is destroyed and its tree removed.
    if (root_) {  // so that an unprivileged test user can remove the tree
      chmod((*root_ / "tree/locked").c_str(), 0755);
      chmod((*root_ / "tree/searchless").c_str(), 0755);
      chmod((*root_ / "lockedRoot").c_str(), 0755);
    }
  }

  std::optional<TemporaryDirectory> root_;
};

TEST_F(UnreadableTreeTest, EveryRoadReportsUnreadableDirectoriesAlike) {
  // The same body serves both processes: with an argument it is the child doing the walks, without
  // one it is the parent that starts the child.
  if (const auto base = testing::childArgument()) {
    testing::becomeUnprivileged();
    // Checked after the privileges are dropped, because a directory above the tree may shut the
    // new user out; that is a failed setup and not a wrong walk.
    if (access(base->c_str(), R_OK | X_OK) != 0) {
      testing::childCannotSetUp("the temporary directory is not reachable for nobody");
    }
    const std::string tree = *base + "/tree";
    const WalkLog log = walkEveryWay(tree);
    // Listed once more as it turns out unreadable, yet counted once and completed alone.
    EXPECT_EQ(countOf(log, tree + "/locked"), 1);
    EXPECT_FALSE(hasEntry(log, tree + "/locked/secret"));
    // Listable but not searchable: its items are entries with the lstat error.
    EXPECT_TRUE(log.entries.contains({tree + "/searchless/unstattable", std::nullopt, EACCES}));
    // An item without stat data is settled untracked, so only the directory itself is counted.
    EXPECT_EQ(countOf(log, tree + "/searchless"), 1);
    // Only locked gives an issue. Listing searchless succeeds, and the error of its item travels
    // with the entry instead.
    EXPECT_EQ(log.issues, (std::set<testing::IssueRecord>{{tree + "/locked", EACCES, directoryListingOperation}}));
    EXPECT_EQ(log.terminalStepIndex, 6U);

    const std::string lockedRoot = *base + "/lockedRoot";
    const WalkLog rootLog = walkEveryWay(lockedRoot);
    EXPECT_TRUE(rootLog.entries.empty());
    // The root is not an entry of its own walk, so the issue is the only trace of the failure.
    EXPECT_EQ(rootLog.issues, (std::set<testing::IssueRecord>{{lockedRoot, EACCES, directoryListingOperation}}));
    testing::finishChild();
  }
  testing::expectChildPassed(testing::runCurrentTestInChild(root_->path()));
}

// Mounting needs a mount namespace of the child's own, so that nothing leaks to the machine.
TEST(FilesystemBoundaryTest, EveryRoadStopsAtAnotherDevice) {
  if (const auto root = testing::childArgument()) {
    // Has to come before the mount, which would otherwise land in the namespace shared with the
    // parent.
    testing::enterPrivateMountNamespace();
    if (mount("quorrel-test", (*root + "/mounted").c_str(), "tmpfs", 0, nullptr) != 0) {
      testing::childCannotSetUp("could not mount a tmpfs");
    }
    // Created after mounting so that it lies on the tmpfs; a file put there earlier would be
    // hidden by the mount.
    const int descriptor = open((*root + "/mounted/inside").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    close(descriptor);

    const WalkLog log = walkEveryWay(*root);
    EXPECT_TRUE(hasEntry(log, *root + "/mounted"));
    EXPECT_FALSE(hasEntry(log, *root + "/mounted/inside"));
    // The mount point is tracked as a node of its own, but nothing below it is added.
    EXPECT_EQ(countOf(log, *root + "/mounted"), 1);

    // The fast walks themselves keep out of another device, even when told to descend.
    const auto descendEverywhere = [](std::string_view, const struct stat& statBuffer) {
      // Ignores the device on purpose: every directory is to be descended into, so only the
      // enumerator's own check can keep it out of the mount.
      return S_ISDIR(statBuffer.st_mode) ? EntrySettlement{true, true, HardlinkID::fromStat(statBuffer)}
                                         : EntrySettlement{false, true, std::nullopt};
    };
    // Both a single walker and several, as each setup has to respect the boundary.
    for (const std::size_t walkers : {std::size_t{1}, testing::parallelTestWalkers}) {
      const WalkLog fast = testing::walkFast(*root, descendEverywhere, walkers);
      EXPECT_FALSE(hasEntry(fast, *root + "/mounted/inside")) << walkers;
      EXPECT_EQ(countOf(fast, *root + "/mounted"), 1) << walkers;
    }
    testing::finishChild();
  }
  TemporaryDirectory root;
  // The mount point has to exist before the child starts, and root stays in scope until the
  // child's result has been checked.
  makeDirectory(root / "mounted");
  root.writeFile("beside");
  testing::expectChildPassed(testing::runCurrentTestInChild(root.path()));
}

}  // namespace
}  // namespace quorrel
