/*
 * Builds real directory trees, scans them and checks the delivered events against figures known
 * from the tree's construction or measured by lstat and du. SampleTree supplies the shared tree,
 * makeScanner picks the walk, and drain() collects the events. The ScannerTreeTest cases run once
 * per Road, while the priority and totals cases stand alone. Many expected counts follow from what
 * SampleTree's constructor creates, so adding an entry there means updating expectedPaths() and
 * the numbers in the tests.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/scanner/LocalDirectoryReader.h"
#include "core/scanner/Scanner.h"
#include "platform/fs/FilePath.h"
#include "tests/core/scanner/ChildProcess.h"
#include "tests/core/scanner/ScannerTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

// Scans of real trees through the real stream, on both walks: the fast walk (a local root without
// priority paths) and the ordered walk (forced with a directory reader of the test's choosing).

namespace quorrel {
namespace {

using testing::drain;
using testing::DrainedScan;
using testing::makeDirectory;
using testing::TemporaryDirectory;

enum class Road { fast, ordered };

// The result becomes the end of each test's name, where GoogleTest accepts only letters, digits
// and underscores.
std::string roadName(const ::testing::TestParamInfo<Road>& info) {
  return info.param == Road::fast ? "Fast" : "Ordered";
}

Scanner makeScanner(const std::string& root, Road road,
                    FilesystemMetadataCapturePolicy policy = FilesystemMetadataCapturePolicy::disabled()) {
  Scanner scanner(root, {}, {}, 1, policy, 0);
  // The reader is put in place before the scanner is returned, so each scan started from it
  // already sees the choice. The fast road leaves the scanner as constructed.
  if (road == Road::ordered) {
    scanner.directoryReaderForTesting = std::make_shared<LocalDirectoryReader>();
  }
  return scanner;
}

// The ASSERT macros need a function returning void, and a failure leaves only this helper: the
// caller carries on with the failure recorded.
void writeBytes(const std::string& path, std::size_t count) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  const std::string bytes(count, 'x');
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

void makeSparse(const std::string& path, off_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  // Extending the file allocates no data, so nearly all of it is a hole. The size must be at least
  // 3, as the write below starts at size - 3; for 3 << 20 that is offset 3145725.
  ASSERT_EQ(ftruncate(fd, size), 0);
  ASSERT_EQ(pwrite(fd, "end", 3, size - 3), 3);  // one allocated block at the end
  close(fd);
}

// Every kind of entry the walk must record without opening, following or re-encoding.
class SampleTree {
 public:
  // The member root already exists when this body runs, so every path can be built from it.
  // Parents are made before their contents, and a/linked before the second name that points to it.
  SampleTree() {
    makeDirectory(root / "a");
    makeDirectory(root / "b");
    makeDirectory(root / "b/empty");
    makeDirectory(root / "many");
    writeBytes(root / "a/plain", 5000);
    makeSparse(root / "a/sparse", 3 << 20);
    writeBytes(root / "a/linked", 9000);
    EXPECT_EQ(link((root / "a/linked").c_str(), (root / "b/linked-again").c_str()), 0);
    writeBytes(root / "a/name\nwith newline", 10);
    // The bytes ff and fe never occur in valid UTF-8, so this path matches only if the scan passes
    // names on byte for byte.
    writeBytes(root / "a/bad-\xff\xfe-utf8", 10);
    EXPECT_EQ(mkfifo((root / "a/pipe").c_str(), 0644), 0);
    // The target is relative to the folder a, so the link leads to b. A walk that followed it
    // would report b's contents a second time under a/link-to-dir.
    EXPECT_EQ(symlink("../b", (root / "a/link-to-dir").c_str()), 0);
    EXPECT_EQ(symlink("nowhere", (root / "a/dangling").c_str()), 0);
    makeSocket(root / "b/socket");
    // More than the 1000 records one batch may hold, so this folder has to be spread over at least
    // two batches.
    for (int index = 0; index < 1500; ++index) {
      writeBytes(root / ("many/" + std::to_string(index)), 1);
    }
  }

  // The root itself is not in the set, because the scan gives it no record. The set holds 14 named
  // entries and 1500 numbered ones: 1514 paths, 4 of them directories.
  std::set<std::string> expectedPaths() const {
    std::set<std::string> paths;
    for (const char* name :
         {"a", "b", "b/empty", "many", "a/plain", "a/sparse", "a/linked", "b/linked-again", "a/name\nwith newline",
          "a/bad-\xff\xfe-utf8", "a/pipe", "a/link-to-dir", "a/dangling", "b/socket"}) {
      paths.insert(root / name);
    }
    for (int index = 0; index < 1500; ++index) {
      paths.insert(root / ("many/" + std::to_string(index)));
    }
    return paths;
  }

  TemporaryDirectory root;

 private:
  void makeSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less leaves room for the closing zero byte, which the zeroed address supplies since
    // copy() adds none.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    path.copy(address.sun_path, path.size());
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Closing the descriptor does not remove the name that bind() created, so the socket stays in
    // the tree for the scan to find.
    close(fd);
  }
};

class ScannerTreeTest : public ::testing::TestWithParam<Road> {};

TEST_P(ScannerTreeTest, ARealTreeArrivesWholeAndInTheOrderTheConsumerReliesOn) {
  SampleTree tree;
  const Scanner scanner = makeScanner(tree.root.path(), GetParam());
  const DrainedScan scan = drain(scanner);

  ASSERT_EQ(scan.result, (ScanTerminalResult{ScanCompletion::completed(), ScanFailureCategory::none}));
  // Also keeps finalProgress() below from reaching before the start of the list.
  ASSERT_GE(scan.events.size(), 3u);
  EXPECT_TRUE(scan.shape().ends_with("pf")) << scan.shape();
  EXPECT_EQ(scan.shape().find('f'), scan.events.size() - 1) << "finished comes last and once";

  std::map<std::string, ScanRecord> records;
  std::map<std::string, std::size_t> lastEventUnder;  // directory → index of the batch with its last record
  for (std::size_t index = 0; index < scan.events.size(); ++index) {
    if (const auto* batch = std::get_if<std::vector<ScanRecord>>(&scan.events[index])) {
      EXPECT_LE(batch->size(), 1000u);
      for (const ScanRecord& record : *batch) {
        // emplace() refuses a path that is already present, which turns a duplicate record into a
        // failure instead of an overwrite.
        EXPECT_TRUE(records.emplace(record.path, record).second) << "recorded twice: " << record.path;
        // Climbs from the record to the folders above it and stops at the root. A record for
        // many/7 marks many; one for b/empty marks b. Indexes only grow, so the last write for a
        // folder is the batch holding its last record at any depth.
        for (std::string parent(deletingLastPathComponent(record.path)); parent.size() > tree.root.path().size();
             parent = std::string(deletingLastPathComponent(parent))) {
          lastEventUnder[parent] = index;
        }
      }
    }
    if (const auto* completions = std::get_if<std::vector<ScanDirectoryCompletion>>(&scan.events[index])) {
      EXPECT_LE(completions->size(), 1000u);
      for (const ScanDirectoryCompletion& completion : *completions) {
        EXPECT_TRUE(records.contains(completion.path)) << "completed before its own record: " << completion.path;
        // An empty folder such as b/empty never gets an entry here, so only its own record has to
        // come earlier.
        if (lastEventUnder.contains(completion.path)) {
          EXPECT_LT(lastEventUnder[completion.path], index) << "completed before its contents: " << completion.path;
        }
      }
    }
  }
  std::set<std::string> paths;
  for (const auto& [path, record] : records) {
    paths.insert(path);
  }
  EXPECT_EQ(paths, tree.expectedPaths());

  const auto& root = tree.root;
  EXPECT_EQ(records.at(root / "a/pipe").kind, NodeKind::file);
  EXPECT_EQ(records.at(root / "b/socket").kind, NodeKind::file);
  EXPECT_EQ(records.at(root / "a/link-to-dir").kind, NodeKind::symlink);
  struct stat sparse {};
  ASSERT_EQ(lstat((root / "a/sparse").c_str(), &sparse), 0);
  // st_blocks is in units of 512 bytes whatever the block size of the file system. logicalSize()
  // on a record is therefore compared with space on disk, not with the file's length.
  EXPECT_EQ(records.at(root / "a/sparse").logicalSize(), sparse.st_blocks * 512) << "allocated bytes";
  EXPECT_LT(records.at(root / "a/sparse").logicalSize(), 3 << 20);
  // One name of the linked file counts its bytes, the other only carries them.
  const ScanRecord& first = records.at(root / "a/linked");
  const ScanRecord& second = records.at(root / "b/linked-again");
  EXPECT_EQ(first.fileLinkMultiplicity(), ScanFileLinkMultiplicity::multiple);
  // With 4096-byte blocks, 9000 bytes need three of them: 12288. Only the sums are checked,
  // because either name may be met first. One name has 12288 as logicalSize() and 0 as the other's
  // share, and the name that does not count holds the 12288 in allocatedSize().
  EXPECT_EQ(first.logicalSize() + second.logicalSize(), 12288);
  EXPECT_EQ(first.allocatedSize().value_or(0) + second.allocatedSize().value_or(0), 12288);

  std::map<std::string, std::int64_t> counts;
  for (const ScanDirectoryCompletion& completion : scan.completions()) {
    counts[completion.path] = completion.representedNodeCount;
  }
  // Each count includes the folder itself: a has 8 entries plus 1, b has 3 plus 1, and many has
  // 1500 plus 1. The root gets no completion, so it must not appear here.
  EXPECT_EQ(counts, (std::map<std::string, std::int64_t>{
                        {root / "a", 9}, {root / "b", 4}, {root / "b/empty", 1}, {root / "many", 1501}}));

  const ScanProgress& progress = scan.finalProgress();
  // Everything that is not a directory counts, links, pipe and socket included: 8 in a, 2 in b and
  // 1500 in many.
  EXPECT_EQ(progress.filesSeen, 1510);
  EXPECT_EQ(progress.skippedCount, 0);

  // A second call is a scan of its own with the same outcome.
  EXPECT_EQ(drain(scanner).records().size(), records.size());
}

TEST_P(ScannerTreeTest, AConsumerThatHandsBatchesBackGetsTheSameRecordsAndCompletions) {
  // Spent records and completions are written over in place: each folder mixes files with a hard
  // link, a symbolic link and a subfolder, so a record written over one of another kind shows any
  // field left behind.
  TemporaryDirectory root;
  for (int folder = 0; folder < 8; ++folder) {
    const std::string path = root / ("folder-" + std::to_string(folder));
    makeDirectory(path);
    for (int index = 0; index < 1000; ++index) {
      writeBytes(path + "/file-" + std::to_string(index), 1);
    }
    std::filesystem::create_hard_link(path + "/file-0", path + "/hard");
    std::filesystem::create_symlink("file-1", path + "/link");
    makeDirectory(path + "/sub");
    writeBytes(path + "/sub/inner", 4096);
  }
  const Scanner scanner = makeScanner(root.path(), GetParam());
  // drain() keeps its events and never recycles them, so this run is the reference for the one
  // below.
  const DrainedScan expected = drain(scanner);

  ScanEventStream stream = scanner.events(false);
  ScanEventIterator iterator = stream.makeIterator();
  std::vector<ScanRecord> records;
  std::vector<ScanDirectoryCompletion> completions;
  while (auto event = iterator.next()) {
    if (const auto* batch = std::get_if<std::vector<ScanRecord>>(&*event)) {
      records.insert(records.end(), batch->begin(), batch->end());
    } else if (const auto* done = std::get_if<std::vector<ScanDirectoryCompletion>>(&*event)) {
      completions.insert(completions.end(), done->begin(), done->end());
    }
    // The copies above must be made first: the event is moved away here and its storage may be
    // written over by later batches.
    iterator.recycle(std::move(*event));
  }
  ASSERT_EQ(stream.terminalResult(), (ScanTerminalResult{ScanCompletion::completed(), ScanFailureCategory::none}));
  const auto byPath = [](const auto& left, const auto& right) { return left.path < right.path; };
  std::vector<ScanRecord> expectedRecords = expected.records();
  std::vector<ScanDirectoryCompletion> expectedCompletions = expected.completions();
  // The two scans need not deliver in the same order, so both sides are sorted by path. Paths are
  // unique, which makes the sorted order definite.
  for (auto* list : {&records, &expectedRecords}) {
    std::sort(list->begin(), list->end(), byPath);
  }
  for (auto* list : {&completions, &expectedCompletions}) {
    std::sort(list->begin(), list->end(), byPath);
  }
  // Each folder gives 1005 records: itself, 1000 files, the hard link, the symbolic link, sub and
  // sub/inner. Eight folders make 8040, and two completions each, for the folder and its sub, make
  // 16.
  EXPECT_EQ(records.size(), 8040u);
  EXPECT_EQ(records, expectedRecords);
  EXPECT_EQ(completions.size(), 16u);
  EXPECT_EQ(completions, expectedCompletions);
}

TEST_P(ScannerTreeTest, ARootThatVanishesDuringTheWalkEndsWithVolumeDisappeared) {
  SampleTree tree;
  Scanner scanner = makeScanner(tree.root.path(), GetParam());
  // The hook removes the tree after the walk has begun, so the scan starts on a root that exists
  // and loses it on the way.
  scanner.enumerationDidStartForTesting = [&] { std::filesystem::remove_all(tree.root.path()); };
  const DrainedScan scan = drain(scanner);
  EXPECT_EQ(scan.result, (ScanTerminalResult{ScanCompletion::failed("volume disappeared"), ScanFailureCategory::other}));
  // A failed scan still closes with progress and finished, so a consumer can wait for the same
  // ending in either case.
  EXPECT_TRUE(scan.shape().ends_with("pf")) << scan.shape();
}

TEST(ScannerPriorityTest, APriorityFolderIsWalkedAndCompletedFirstAndNotAgain) {
  SampleTree tree;
  // The second priority path does not exist. The scan is still expected to complete, so a missing
  // priority folder must not count as a failure.
  Scanner scanner(tree.root.path(), {}, {tree.root / "b", tree.root / "missing"}, 1,
                  FilesystemMetadataCapturePolicy::disabled(), 0);
  const DrainedScan scan = drain(scanner);
  ASSERT_EQ(scan.result, (ScanTerminalResult{ScanCompletion::completed(), ScanFailureCategory::none}));
  const std::vector<ScanRecord> records = scan.records();
  std::vector<std::string> firstPaths;
  for (std::size_t index = 0; index < 4; ++index) {
    firstPaths.push_back(records[index].path);
  }
  // The sort skips the first element, because b must come before its contents, while the order
  // among its three entries is left open.
  std::sort(firstPaths.begin() + 1, firstPaths.end());
  EXPECT_EQ(firstPaths, (std::vector<std::string>{tree.root / "b", tree.root / "b/empty", tree.root / "b/linked-again",
                                                  tree.root / "b/socket"}));
  EXPECT_EQ(records.size(), tree.expectedPaths().size()) << "the priority folder is not walked twice";
  // Completions run from the inside out: b/empty is at position 0 and b at 1. The completion must
  // carry the same identity as b's record, and a count of 4 for b and its three entries.
  EXPECT_EQ(scan.completions().at(1), ScanDirectoryCompletion(tree.root / "b", records[0].hardlink.value(), 4));
}

TEST(ScannerPriorityTest, ARootReachedThroughALinkIsRecordedUnderTheLinkPath) {
  SampleTree tree;
  TemporaryDirectory linkHolder;
  const std::string link = linkHolder / "link";
  ASSERT_EQ(symlink(tree.root.path().c_str(), link.c_str()), 0);
  const DrainedScan scan = drain(Scanner(link, {}, {}, 1, FilesystemMetadataCapturePolicy::disabled(), 0));
  ASSERT_EQ(scan.result, (ScanTerminalResult{ScanCompletion::completed(), ScanFailureCategory::none}));
  std::set<std::string> expected;
  for (const std::string& path : tree.expectedPaths()) {
    // Swaps the real root for the link and keeps the rest: what follows the root in the path of
    // a/plain is "/a/plain", which is appended to the link.
    expected.insert(link + path.substr(tree.root.path().size()));
  }
  std::set<std::string> paths;
  for (const ScanRecord& record : scan.records()) {
    paths.insert(record.path);
  }
  EXPECT_EQ(paths, expected);
}

// Folders the user may see but not both list and enter, scanned by an unprivileged user (a
// child process) from a root given in an untidy form: each folder is one record, completed alone,
// and every path the scan reports, records and unreadable items alike, is in the root's own form.
TEST_P(ScannerTreeTest, FoldersThatCannotBeEnteredAreRecordedOnceAndReportedInTheRootsOwnForm) {
  // This body runs in two processes. The parent finds no argument, builds the tree and starts the
  // same test again with the tree's base as argument; the child takes this branch. Rights are
  // dropped before the scan, since the superuser is not held back by permission bits.
  if (const auto base = testing::childArgument()) {
    testing::becomeUnprivileged();
    if (chdir(base->c_str()) != 0) {
      testing::childCannotSetUp("the temporary directory is not reachable for nobody");
    }
    const DrainedScan scan = drain(makeScanner("./tree//", GetParam()));
    ASSERT_EQ(scan.result, (ScanTerminalResult{ScanCompletion::completed(), ScanFailureCategory::none}));
    // A multiset keeps duplicates, so a folder recorded twice would show.
    std::multiset<std::string> recorded;
    for (const ScanRecord& record : scan.records()) {
      recorded.insert(record.path);
    }
    EXPECT_EQ(recorded, (std::multiset<std::string>{"./tree/file", "./tree/listOnly", "./tree/locked",
                                                     "./tree/searchOnly"}));
    std::map<std::string, std::int64_t> counts;
    for (const ScanDirectoryCompletion& completion : scan.completions()) {
      counts[completion.path] = completion.representedNodeCount;
    }
    // Each folder represents only itself, even listOnly, where the name inside can be read but not
    // examined.
    EXPECT_EQ(counts, (std::map<std::string, std::int64_t>{
                          {"./tree/listOnly", 1}, {"./tree/locked", 1}, {"./tree/searchOnly", 1}}));
    std::set<std::string> unreadable;
    for (const ScanEvent& event : scan.events) {
      if (const auto* update = std::get_if<ScanUnreadableUpdate>(&event)) {
        EXPECT_EQ(update->observation.reason, ScanUnreadableReason::permissionDenied);
        unreadable.insert(update->observation.path);
      }
    }
    // Where the error lands depends on the missing right. Without read permission (locked,
    // searchOnly) the folder itself is reported. With read but no search permission, the listing
    // yields "inside" and the failing lookup is reported under that path.
    EXPECT_EQ(unreadable, (std::set<std::string>{"./tree/listOnly/inside", "./tree/locked", "./tree/searchOnly"}));
    EXPECT_EQ(scan.finalProgress().filesSeen, 1);
    EXPECT_EQ(scan.finalProgress().unreadableCount, 3);
    testing::finishChild();
  }
  TemporaryDirectory base;
  ASSERT_EQ(chmod(base.path().c_str(), 0755), 0);  // a fresh temporary directory is private
  makeDirectory(base / "tree");
  base.writeFile("tree/file");
  // Mode 0 allows nothing, 0111 allows entering but not listing, and 0644 allows listing but not
  // entering.
  const struct {
    const char* name;
    mode_t mode;
  } folders[] = {{"locked", 0}, {"searchOnly", 0111}, {"listOnly", 0644}};
  for (const auto& folder : folders) {
    const std::string path = base / (std::string("tree/") + folder.name);
    makeDirectory(path);
    // The file must be written before chmod takes the rights away, or an unprivileged test user
    // could no longer create it.
    base.writeFile(std::string("tree/") + folder.name + "/inside");
    ASSERT_EQ(chmod(path.c_str(), folder.mode), 0);
  }
  testing::expectChildPassed(testing::runCurrentTestInChild(base.path()));
  for (const auto& folder : folders) {  // so that an unprivileged test user can remove the tree
    chmod((base / (std::string("tree/") + folder.name)).c_str(), 0755);
  }
}

INSTANTIATE_TEST_SUITE_P(BothWalks, ScannerTreeTest, ::testing::Values(Road::fast, Road::ordered), roadName);

// Runs a command and reads the first number it prints.
std::int64_t firstNumberPrintedBy(const std::string& command) {
  // pclose runs on return and waits for the command to end; it is not called if popen gave null.
  // If no number can be read, the failure is recorded and -1 returned.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  long long number = -1;
  EXPECT_TRUE(pipe && fscanf(pipe.get(), "%lld", &number) == 1) << command;
  return number;
}

TEST(ScannerTotalsTest, TotalsMatchDuOnTheSameTree) {
  SampleTree tree;
  // The totals need the metadata of each record, which holds the file's length; the default policy
  // of makeScanner has capture disabled.
  const Scanner scanner = makeScanner(tree.root.path(), Road::fast, FilesystemMetadataCapturePolicy::unbounded());
  const DrainedScan scan = drain(scanner);
  ASSERT_EQ(scan.result, (ScanTerminalResult{ScanCompletion::completed(), ScanFailureCategory::none}));

  // du counts every directory's own blocks and length, the root included; our tree gives
  // directories no size of their own. So the directories' figures are taken out of du's before
  // comparing. Both sides count a multiply linked file once and never follow a symbolic link.
  std::int64_t allocated = 0;
  std::int64_t logical = 0;
  std::int64_t directoryAllocated = 0;
  std::int64_t directoryLogical = 0;
  auto addDirectory = [&](const std::string& path) {
    struct stat statBuffer {};
    ASSERT_EQ(lstat(path.c_str(), &statBuffer), 0);
    directoryAllocated += statBuffer.st_blocks * 512;
    directoryLogical += statBuffer.st_size;
  };
  // The root has no record of its own, so the loop below would miss it, although du includes it.
  addDirectory(tree.root.path());
  for (const ScanRecord& record : scan.records()) {
    if (record.kind == NodeKind::directory) {
      addDirectory(record.path);
      continue;
    }
    allocated += record.logicalSize();  // the allocated size for the first name, 0 for further ones
    ASSERT_NE(record.metadata, nullptr);
    // An absent allocatedSize() marks the name that counts, so the length is added once per file.
    // The pair of linked names adds 12288 and 0 to allocated, but 9000 once to logical.
    if (!record.allocatedSize()) {
      logical += record.metadata->logicalSize.value_or(0);
    }
  }
  // The single quotes keep the shell from splitting or expanding the path; they hold as long as
  // the path contains no single quote.
  const std::string quotedRoot = "'" + tree.root.path() + "'";
  // The option -B1 makes du print bytes, the unit of the sums above. Nothing may change the tree
  // between the scan, the lstat calls and du, or the figures drift apart.
  EXPECT_EQ(allocated, firstNumberPrintedBy("du -s -B1 " + quotedRoot) - directoryAllocated);
  EXPECT_EQ(logical, firstNumberPrintedBy("du -s --apparent-size -B1 " + quotedRoot) - directoryLogical);
  EXPECT_EQ(scan.finalProgress().bytesSeen, allocated);
}

}  // namespace
}  // namespace quorrel
