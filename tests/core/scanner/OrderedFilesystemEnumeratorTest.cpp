/*
 * Drives the ordered enumerator one step at a time and compares the steps it hands out with the
 * expected ones. Most tests take their directories from a scripted reader, so pages, errors and
 * time-outs come in a fixed order and the log of reads shows which directories were opened. The
 * caller answers every entry by settling it before it asks for the next step; testing::walk does
 * this with a policy, while two tests do it by hand. The last tests use real directories and the
 * real reader.
 */
#include "core/scanner/OrderedFilesystemEnumerator.h"

#include <dirent.h>
#include <pthread.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tests/core/scanner/EnumerationWalk.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::describeSteps;
using testing::WalkLog;
using Steps = std::vector<std::string>;

constexpr dev_t kDevice = 1;

// A stat record for a scripted name: a directory when the name ends in "/", else a file.
struct stat scriptedStat(const std::string& path) {
  // Kept for the whole process, so a path has the same inode in every listing and when it is
  // described as a phase root.
  static std::map<std::string, ino_t> inodes;
  struct stat statBuffer {};
  statBuffer.st_dev = kDevice;
  // The size is read before the insertion, so the first path gets 2, the next new one 3, and a
  // known path keeps its number. Directories are stored with their trailing slash.
  statBuffer.st_ino = inodes.emplace(path, inodes.size() + 2).first->second;
  statBuffer.st_mode = path.ends_with('/') ? S_IFDIR | 0755 : S_IFREG | 0644;
  return statBuffer;
}

// Lists directories from a script: each directory's reads in order, each a page or an outcome
// without one. A page that is not a directory's last continues through a token.
class ScriptedReader final : public DirectoryReading {
 public:
  struct Page {
    std::vector<std::string> names = {};  // a trailing "/" makes a directory
    std::vector<int> issueErrors = {};    // issues about the directory itself
  };
  using Read = std::variant<Page, ScanIOOutcome>;

  // Replaces the reads but not the position reached in them, so a directory that has been read
  // needs a new reader to start over.
  void script(const std::string& directory, std::vector<Read> reads) { scripts_[directory] = std::move(reads); }

  DirectoryReadOutcome read(std::stop_token, const std::string& directory,
                            std::shared_ptr<DirectoryPageToken> continuation) override {
    // A continued read takes its directory from the token and not from the argument.
    const std::string key = continuation ? continuation->directory() : directory;
    readLog.push_back(key + (continuation ? " (continued)" : ""));
    std::vector<Read>& reads = scripts_[key];
    std::size_t& position = positions_[key];
    if (position == reads.size()) {
      return DirectoryReadOutcome::withValue({});  // unscripted: empty
    }
    // The position moves on before the page is built, so further down it already points at the
    // next read. With two reads it is 1 after the first, which leaves a continuation, and 2 after
    // the second, which ends the directory.
    const Read read = reads[position++];
    if (const auto* outcome = std::get_if<ScanIOOutcome>(&read)) {
      return DirectoryReadOutcome(*outcome);
    }
    const Page& page = std::get<Page>(read);
    DirectoryReadResult result;
    for (const std::string& name : page.names) {
      const std::string path = key + "/" + (name.ends_with('/') ? name.substr(0, name.size() - 1) : name);
      // The path handed out has no trailing slash; only the key for the stat record keeps it, and
      // that is what makes the record a directory.
      result.entries.push_back({path, {scriptedStat(name.ends_with('/') ? path + "/" : path), std::nullopt}});
    }
    for (const int error : page.issueErrors) {
      result.issues.push_back({key, FileError::fromErrno(error, directoryListingOperation, key)});
    }
    if (position < reads.size()) {
      // This reader uses nothing of the token but its directory, so the stream may be open on any
      // folder.
      result.continuation = std::make_shared<DirectoryPageToken>(key, opendir("/"));
    }
    return DirectoryReadOutcome::withValue(std::move(result));
  }

  std::vector<std::string> readLog;

 private:
  std::map<std::string, std::vector<Read>> scripts_;
  std::map<std::string, std::size_t> positions_;
};

// Phase roots come without metadata; the scripted tree describes them as directories.
std::optional<struct stat> describeScripted(const std::string& path) { return scriptedStat(path + "/"); }

class OrderedFilesystemEnumeratorTest : public ::testing::Test {
 protected:
  WalkLog walkScript(const std::vector<std::string>& priorityPaths = {},
                     const std::set<std::string>& excludedPaths = {}) {
    // The fixture keeps its own hold on the reader, so the read log can still be checked once the
    // enumerator is gone. Selected and resolved root are the same, so paths map to themselves.
    OrderedFilesystemEnumerator enumerator(FilesystemPathNamespace{"/R", "/R"}, reader_, priorityPaths);
    return testing::walk(enumerator, testing::scannerLikePolicy(kDevice, excludedPaths),
                         FilesystemPathNamespace{"/R", "/R"}, describeScripted);
  }

  std::shared_ptr<ScriptedReader> reader_ = std::make_shared<ScriptedReader>();
};

TEST_F(OrderedFilesystemEnumeratorTest, WalksDepthFirstAndCountsWhatWasTracked) {
  reader_->script("/R", {ScriptedReader::Page{{"a/", "top", "skipped/", "untracked"}}});
  reader_->script("/R/a", {ScriptedReader::Page{{"one", "empty/", "two"}}});
  reader_->script("/R/skipped", {ScriptedReader::Page{{"never"}}});

  // An excluded entry is still handed out, but gets no completion and its directory is never read.
  // /R/a counts 4: itself, one, empty and two.
  const WalkLog log = walkScript({}, {"/R/skipped", "/R/untracked"});

  EXPECT_EQ(describeSteps(log), (Steps{"entry /R/a", "entry /R/a/one", "entry /R/a/empty", "done /R/a/empty 1",
                                       "entry /R/a/two", "done /R/a 4", "entry /R/top", "entry /R/skipped",
                                       "entry /R/untracked", "finished"}));
  EXPECT_EQ(reader_->readLog, (Steps{"/R", "/R/a", "/R/a/empty"}));
}

TEST_F(OrderedFilesystemEnumeratorTest, HandsOutIssuesThenEntriesThenTheNextPage) {
  reader_->script("/R", {ScriptedReader::Page{{"p1", "p2"}, {EIO, EACCES}}, ScriptedReader::Page{{"q"}}});

  // The numbers are the errno values, 5 for EIO and 13 for EACCES. The second page adds its entry
  // without repeating anything from the first.
  EXPECT_EQ(describeSteps(walkScript()),
            (Steps{"issue /R 5", "issue /R 13", "entry /R/p1", "entry /R/p2", "entry /R/q", "finished"}));
  EXPECT_EQ(reader_->readLog, (Steps{"/R", "/R (continued)"}));
}

TEST_F(OrderedFilesystemEnumeratorTest, WalksPriorityPathsFirstEachInAPhaseOfItsOwn) {
  reader_->script("/R", {ScriptedReader::Page{{"a/", "b/", "c"}}});
  reader_->script("/R/a", {ScriptedReader::Page{{"p/", "x"}}});
  reader_->script("/R/a/p", {ScriptedReader::Page{{"deep"}}});
  reader_->script("/R/b", {ScriptedReader::Page{{"y"}}});

  // /R/b is listed again when the root is read in the last phase, but is neither handed out nor
  // walked a second time.
  const WalkLog log = walkScript({"/R/a/p", "/R/b"});

  EXPECT_EQ(describeSteps(log),
            (Steps{// each priority root is an entry without metadata, walked and completed
                   "entry /R/a/p", "entry /R/a/p/deep", "done /R/a/p 2", "entry /R/b", "entry /R/b/y", "done /R/b 2",
                   // then the root without them: /R/a counts itself and x, not p
                   "entry /R/a", "entry /R/a/x", "done /R/a 2", "entry /R/c", "finished"}));
  const auto& priorityRoot = std::get<FilesystemEnumerationEntry>(log.steps[0]);
  // With neither a record nor an error, the caller has to look up the metadata itself; here
  // describeScripted does so.
  EXPECT_FALSE(priorityRoot.statBuffer);
  EXPECT_FALSE(priorityRoot.statError);
}

TEST_F(OrderedFilesystemEnumeratorTest, ATimedOutSubdirectoryIsCompletedWithWhatWasCounted) {
  reader_->script("/R", {ScriptedReader::Page{{"slow/", "after"}}});
  // The first page leaves a continuation, and it is that second read which times out. The count of
  // 3 is the directory itself, f1 and f2, and the walk goes on with its sibling.
  reader_->script("/R/slow", {ScriptedReader::Page{{"f1", "f2"}}, ScanIOOutcome::timedOut});

  EXPECT_EQ(describeSteps(walkScript()), (Steps{"entry /R/slow", "entry /R/slow/f1", "entry /R/slow/f2",
                                                "timedOut /R/slow", "done /R/slow 3", "entry /R/after", "finished"}));
}

TEST_F(OrderedFilesystemEnumeratorTest, PassesOnTheReadersRefusalsAndTheRootsTimeOut) {
  for (const auto& [outcome, expected] :
       std::vector<std::pair<ScanIOOutcome, std::string>>{{ScanIOOutcome::timedOut, "timedOut /R root"},
                                                          {ScanIOOutcome::cancelled, "cancelled"},
                                                          {ScanIOOutcome::workerBudgetExhausted,
                                                           "workerBudgetExhausted"}}) {
    // A new reader for each outcome: the old one stands at position 1 of 1 for /R and would answer
    // with an empty page.
    reader_ = std::make_shared<ScriptedReader>();
    reader_->script("/R", {outcome});
    // For the root, each of these outcomes is the only step: no completion comes before it and no
    // "finished" after it.
    EXPECT_EQ(describeSteps(walkScript()), Steps{expected});
  }
}

TEST_F(OrderedFilesystemEnumeratorTest, SettlesAsTheCallerAnswers) {
  reader_->script("/R", {ScriptedReader::Page{{"d/", "e/", "f/", "leaf", "uncounted"}}});
  OrderedFilesystemEnumerator enumerator(FilesystemPathNamespace{"/R", "/R"}, reader_, {});
  const HardlinkID identity{kDevice, 99};
  const auto nextStep = [&] { return testing::describeStep(enumerator.next({})); };

  EXPECT_EQ(nextStep(), "entry /R/d");
  // The first flag says whether to descend, the second whether to count the entry. A directory
  // counted but not walked is completed at once, with itself as the only node.
  enumerator.settleCurrentEntry({}, false, true, identity);  // tracked, not walked
  EXPECT_EQ(nextStep(), "done /R/d 1");
  EXPECT_EQ(nextStep(), "entry /R/e");
  enumerator.settleCurrentEntry({}, true, false, identity);  // descend without tracking: ignored
  EXPECT_EQ(nextStep(), "entry /R/f");
  enumerator.settleCurrentEntry({}, false, false, identity);
  EXPECT_EQ(nextStep(), "entry /R/leaf");
  // Without an identity there is no directory to complete, so counting the leaf brings no step of
  // its own.
  enumerator.settleCurrentEntry({}, false, true, std::nullopt);
  EXPECT_EQ(nextStep(), "entry /R/uncounted");
  enumerator.settleCurrentEntry({}, false, false, std::nullopt);
  EXPECT_EQ(nextStep(), "finished");
  // Asking again after the end is allowed and gives the same answer.
  EXPECT_EQ(nextStep(), "finished");
  EXPECT_EQ(reader_->readLog, Steps{"/R"});
}

// Every directory holds one more directory, under a short name of its own.
class EndlessChainReader final : public DirectoryReading {
 public:
  DirectoryReadOutcome read(std::stop_token, const std::string&, std::shared_ptr<DirectoryPageToken>) override {
    DirectoryReadResult page;
    // The entry has no metadata; the test that uses this reader settles by hand and supplies the
    // identity itself.
    page.entries.push_back({"/chain/" + std::to_string(++count_), {}});
    return DirectoryReadOutcome::withValue(std::move(page));
  }

 private:
  int count_ = 0;
};

// Runs `work` on a thread with a stack of 256 KiB, where a recursion as deep as a walk would fail.
void runOnSmallStack(std::function<void()> work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  // For 10000 nested directories this leaves about 26 bytes each, too little for even one call per
  // level.
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* argument) -> void* {
                  (*static_cast<std::function<void()>*>(argument))();
                  return nullptr;
                },
                &work),
            0);
  // The thread works through a pointer to this function's own parameter, so it must end before the
  // function returns.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(OrderedFilesystemEnumeratorDepthTest, ReleasesADeepWalkWithoutDeepRecursion) {
  constexpr int kDepth = 10000;
  // Held by pointer so that its destruction can be moved to the thread with the small stack; the
  // walk itself runs on the normal one.
  auto enumerator = std::make_unique<OrderedFilesystemEnumerator>(
      FilesystemPathNamespace{"/R", "/R"}, std::make_shared<EndlessChainReader>(), std::vector<std::string>{});
  for (int depth = 0; depth < kDepth; ++depth) {
    ASSERT_TRUE(std::holds_alternative<FilesystemEnumerationEntry>(enumerator->next({})));
    // Identities run from 2 to 10001 without repeats, so no directory poses as its own ancestor.
    enumerator->settleCurrentEntry({}, true, true, HardlinkID{kDevice, static_cast<std::uint64_t>(depth) + 2});
  }
  // Each frame is the only owner of its parent's by the time it goes.
  runOnSmallStack([&enumerator] { enumerator.reset(); });
  // A failed assertion inside the helper returns only from the helper, so this also shows that the
  // release really ran.
  EXPECT_EQ(enumerator, nullptr);
}

TEST(OrderedFilesystemEnumeratorOnDiskTest, ListsALinkedRootByItsTargetAndMapsPathsBack) {
  testing::TemporaryDirectory directory;
  ASSERT_EQ(mkdir((directory / "real").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((directory / "real/sub").c_str(), 0755), 0);
  directory.writeFile("real/sub/file");
  ASSERT_EQ(symlink("real", (directory / "link").c_str()), 0);
  const std::string root = directory / "link";
  const auto pathNamespace = FilesystemPathNamespace::forRoot(root);

  OrderedFilesystemEnumerator enumerator(pathNamespace, makeDirectoryReader(true), {});
  // The trailing slash makes the lookup follow the link, so the device is that of the target
  // directory.
  const WalkLog log = testing::walk(enumerator, testing::scannerLikePolicy(testing::deviceOf(root + "/")),
                                    pathNamespace);

  EXPECT_TRUE(log.issues.empty());
  std::set<std::string> entryPaths;
  for (const auto& entry : log.entries) {
    entryPaths.insert(entry.path);
  }
  // Entries come back under the link's path, not the target's, and the root is not among them.
  EXPECT_EQ(entryPaths, (std::set<std::string>{root + "/sub", root + "/sub/file"}));
  EXPECT_EQ(log.completions.at(root + "/sub").representedNodeCount, 2);
}

TEST(OrderedFilesystemEnumeratorOnDiskTest, ARootThatIsNoDirectoryIsAnIssue) {
  testing::TemporaryDirectory directory;
  const std::string file = directory.writeFile("file");
  OrderedFilesystemEnumerator enumerator(FilesystemPathNamespace::forRoot(file), makeDirectoryReader(true), {});
  // The walk does not break off: ENOTDIR is reported as an issue on the root, and the walk then
  // finishes as if the root were empty.
  EXPECT_EQ(describeSteps(testing::walk(enumerator, testing::scannerLikePolicy(testing::deviceOf(file)),
                                        FilesystemPathNamespace::forRoot(file))),
            (Steps{"issue " + file + " " + std::to_string(ENOTDIR), "finished"}));
}

}  // namespace
}  // namespace quorrel
