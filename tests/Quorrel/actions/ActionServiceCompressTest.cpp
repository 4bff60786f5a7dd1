/*
 * Exercises compression from the choice of an archive name to the finished zip on disk. The
 * fixture feeds the service scripted answers for read-only mode, free space and source size, while
 * the files are real ones in a temporary folder. Some tests go through a whole request, others
 * call the naming, sizing and writing functions directly to reach their edge cases. Archives are
 * read back with libarchive, so the checks see what another zip reader would see.
 */
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Quorrel/access/OperationAccessContext.h"
#include "Quorrel/access/SecurityScopeAccessController.h"
#include "Quorrel/actions/ActionService.h"
#include "Quorrel/actions/ZipArchiveWriter.h"
#include "tests/Quorrel/access/FakeResourceAPI.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::FakeResourceAPI;
using testing::TemporaryDirectory;

// One archive entry as a reader of the archive sees it.
struct ListedEntry {
  std::string path;
  unsigned type = 0;
  // Holds the data of a regular file or the target of a symbolic link, told apart by type; for
  // other types, such as folders, it stays empty.
  std::string contentsOrLinkTarget;
  friend bool operator==(const ListedEntry&, const ListedEntry&) = default;
};

// Reads a whole archive into memory and returns its entries ordered by path. An archive that can't
// be opened fails the test and gives an empty list.
std::vector<ListedEntry> listZip(const std::string& path) {
  std::vector<ListedEntry> entries;
  archive* reader = archive_read_new();
  archive_read_support_format_zip(reader);
  // This is EXPECT and not ASSERT because a fatal assertion returns without a value, which a
  // function with a result doesn't allow.
  EXPECT_EQ(archive_read_open_filename(reader, path.c_str(), 16384), ARCHIVE_OK) << archive_error_string(reader);
  archive_entry* entry = nullptr;
  while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
    ListedEntry listed{archive_entry_pathname(entry), archive_entry_filetype(entry), {}};
    if (listed.type == AE_IFLNK) {
      listed.contentsOrLinkTarget = archive_entry_symlink(entry);
    } else if (listed.type == AE_IFREG) {
      char buffer[256];
      la_ssize_t count = 0;
      // archive_read_data returns the bytes delivered, 0 at the end of the entry and a negative
      // number on error, so the loop gathers longer files in pieces of up to 256 bytes and then
      // stops.
      while ((count = archive_read_data(reader, buffer, sizeof buffer)) > 0) {
        listed.contentsOrLinkTarget.append(buffer, static_cast<std::size_t>(count));
      }
    }
    entries.push_back(listed);
  }
  archive_read_free(reader);
  // Sorting frees the expected lists from the order in which the folder was walked. Projects/
  // comes before Projects/link because a prefix sorts first.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return entries;
}

class CompressActionTest : public ::testing::Test {
 public:
  void SetUp() override {
    testing::makeDirectory(scratch / "Data");
    // Read-only mode switches on at a chosen ask. With readOnlyFromAsk at 2, the first ask tests 2
    // <= 1 and is answered no, the second tests 2 <= 2 and is answered yes.
    providers.safeMode = [this] { return readOnlyFromAsk <= ++safeModeAsks; };
    providers.freeSpace = [this](const std::string&) { return freeBytes; };
    providers.sourceSize = [this](const std::string&, const ActionService::Providers::Proceed&) {
      ++sizeAsks;
      return neededBytes;
    };
  }

  std::string root() const { return scratch / "Data"; }

  // Runs one compression to its end and returns the result. Service and access context are made
  // anew on each call, so a test can change the providers between two calls.
  ActionService::Result compress(const std::string& target) {
    auto context = std::make_shared<OperationAccessContext>(OperationAccessContext::SecurityScoped{
        controller, AuthorizedRoot({"resource:data"}, root(), "Data", "data-identity")});
    ActionRequest request;
    request.kind = ActionRequestKind::compress;
    request.target = target;
    return ActionService::make(providers, root(), std::move(context))->performIsolated(request);
  }

  TemporaryDirectory scratch;
  ActionService::Providers providers;
  int safeModeAsks = 0;
  // Counted from 1; the default lies far above the number of asks these tests expect, so the mode
  // stays off unless a test lowers it.
  int readOnlyFromAsk = 1'000;
  std::int64_t freeBytes = 1'000;
  std::int64_t neededBytes = 10;
  // Tells whether a request got as far as measuring its source, which shows where in the sequence
  // it was refused.
  int sizeAsks = 0;
  // Must stay above the controller, whose initializer calls fake.api(): members are initialized in
  // the order they are declared.
  FakeResourceAPI fake;
  std::shared_ptr<SecurityScopeAccessController> controller =
      std::make_shared<SecurityScopeAccessController>(fake.api());
};

TEST_F(CompressActionTest, ArchiveNamesDropTheLastExtensionAndCountUpWhenTaken) {
  struct Case {
    std::string target;
    std::vector<std::string> taken;
    std::string expected;
  };
  // The numbering starts at 2 and takes the first gap: with notes.zip, 2 and 4 taken, the answer
  // is 3 and not 5. The leading dot of .profile doesn't begin an extension, so that name is kept
  // whole.
  const std::vector<Case> cases{
      {"notes.txt", {}, "notes.zip"},
      {"notes.txt", {"notes.zip"}, "notes 2.zip"},
      {"notes.txt", {"notes.zip", "notes 2.zip", "notes 4.zip"}, "notes 3.zip"},
      {"Projects", {}, "Projects.zip"},
      {"archive.tar.gz", {}, "archive.tar.zip"},
      {".profile", {}, ".profile.zip"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.expected);
    const TemporaryDirectory folder;
    for (const std::string& name : testCase.taken) {
      folder.writeFile(name);
    }
    EXPECT_EQ(ActionService::compressedArchivePath(folder / testCase.target), folder / testCase.expected);
  }

  const TemporaryDirectory folder;
  // The target doesn't exist, so a test for existence that follows links would call link.zip free
  // and the archive would then meet the link.
  ASSERT_EQ(symlink("nowhere", (folder / "link.zip").c_str()), 0);
  EXPECT_EQ(ActionService::compressedArchivePath(folder / "link"), folder / "link 2.zip")
      << "a dangling link takes its name too";
  folder.writeFile("full.zip");
  // Together with full.zip this takes 100 names, which exhausts the search. The error then names
  // the plain full.zip, not the last number tried.
  for (int number = 2; number <= 100; ++number) {
    folder.writeFile("full " + std::to_string(number) + ".zip");
  }
  EXPECT_EQ(ActionService::compressedArchivePath(folder / "full.txt"),
            std::unexpected(ActionError::outputCollision(folder / "full.zip")));
}

TEST_F(CompressActionTest, WritesAZipBesideTheItemWithLinksStoredAsLinks) {
  testing::makeDirectory(root() + "/Projects");
  scratch.writeFile("Data/Projects/plan.txt", "plan");
  // The link is absolute and leads out of the root, so following it would pull a foreign file into
  // the archive. The listing has to show the link's target text and none of that file's data.
  ASSERT_EQ(symlink("/etc/passwd", (root() + "/Projects/link").c_str()), 0);
  const auto outcome = compress(root() + "/Projects");
  ASSERT_TRUE(outcome) << outcome.error().errorDescription();
  EXPECT_EQ(*outcome, (ActionOutcome{ActionOutcome::Compressed{root() + "/Projects", root() + "/Projects.zip"}}));
  EXPECT_EQ(listZip(root() + "/Projects.zip"), (std::vector<ListedEntry>{
                                                   {"Projects/", AE_IFDIR, ""},
                                                   {"Projects/link", AE_IFLNK, "/etc/passwd"},
                                                   {"Projects/plan.txt", AE_IFREG, "plan"},
                                               }));
}

TEST_F(CompressActionTest, RefusesModelStorageLackOfRoomAndReadOnlyModeUntouched) {
  testing::makeDirectory(root() + "/.ollama");
  testing::makeDirectory(root() + "/.ollama/models");
  scratch.writeFile("Data/weights.gguf", "w");
  scratch.writeFile("Data/notes.txt", "n");
  struct Case {
    const char* what;
    std::string target;
    std::int64_t free;
    int readOnlyFromAsk;
    std::optional<ActionError> expected;  // none: compressed
    // 0 means the request was refused before the source was measured, 1 that it got past the model
    // storage check.
    int sizeAsks;
  };
  // The source counts as 10 bytes: 9 free is refused and 10 is enough. The row that succeeds has
  // to come last, because it leaves notes.zip behind and the refused rows check that this file
  // doesn't exist.
  const std::vector<Case> cases{
      {"a folder inside a model store", root() + "/.ollama/models", 1'000, 1'000,
       ActionError::of(ActionErrorCode::aiModelCompressionUnavailable), 0},
      {"a model file", root() + "/weights.gguf", 1'000, 1'000,
       ActionError::of(ActionErrorCode::aiModelCompressionUnavailable), 0},
      {"one byte short", root() + "/notes.txt", 9, 1'000, ActionError::insufficientSpace(10, 9), 1},
      {"Read-Only Mode turned on after the first ask", root() + "/notes.txt", 1'000, 2,
       ActionError::of(ActionErrorCode::safeModeEnabled), 1},
      {"exactly enough room", root() + "/notes.txt", 10, 1'000, std::nullopt, 1},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    freeBytes = testCase.free;
    readOnlyFromAsk = testCase.readOnlyFromAsk;
    // The counters start over for each row; asks left from an earlier row would otherwise turn
    // read-only mode on too soon.
    safeModeAsks = 0;
    sizeAsks = 0;
    const auto outcome = compress(testCase.target);
    EXPECT_EQ(sizeAsks, testCase.sizeAsks);
    if (testCase.expected) {
      EXPECT_EQ(outcome.error(), *testCase.expected);
      EXPECT_FALSE(std::filesystem::exists(root() + "/notes.zip"));
    } else {
      EXPECT_TRUE(outcome);
      EXPECT_EQ(listZip(root() + "/notes.zip"), (std::vector<ListedEntry>{{"notes.txt", AE_IFREG, "n"}}));
    }
  }
}

TEST_F(CompressActionTest, AnArchiveThatDoesNotAppearOrANameTakenMeanwhileIsReported) {
  scratch.writeFile("Data/notes.txt", "n");
  // This archiver claims success but writes nothing, so the error can only come from the service
  // looking for the file afterwards.
  providers.archive = [](const std::string&, const std::string&, const ActionService::Providers::Proceed&) {
    return std::expected<void, ActionError>();
  };
  EXPECT_EQ(compress(root() + "/notes.txt").error(), ActionError::compressProducedNoArchive(root() + "/notes.zip"));

  // The name chosen is taken before the archive is written: the newcomer is never overwritten.
  providers.archive = [this](const std::string& source, const std::string& archive,
                             const ActionService::Providers::Proceed&) {
    // The first half left no notes.zip, so the service chooses that name again. Creating the file
    // here, after the choice and before the write, makes writeZipArchive meet an occupied path.
    scratch.writeFile("Data/notes.zip", "newcomer");
    return writeZipArchive(source, archive);
  };
  EXPECT_EQ(compress(root() + "/notes.txt").error(), ActionError::outputCollision(root() + "/notes.zip"));
  // The error alone wouldn't show that the file survived, so its contents are read back as well.
  std::ifstream newcomer(root() + "/notes.zip");
  std::string contents;
  std::getline(newcomer, contents);
  EXPECT_EQ(contents, "newcomer");
}

TEST_F(CompressActionTest, TheSourceSizeCountsTheDataOfEverythingInAFolder) {
  testing::makeDirectory(root() + "/sub");
  scratch.writeFile("Data/a", "abc");
  scratch.writeFile("Data/sub/b", "defg");
  const auto goOn = [] { return true; };
  // The 3 bytes of a and the 4 bytes of sub/b add up to 7; the folders themselves add nothing. A
  // missing path counts as 0 instead of failing.
  EXPECT_EQ(ActionService::Providers::defaultSourceSize(root(), goOn), 7);
  EXPECT_EQ(ActionService::Providers::defaultSourceSize(root() + "/a", goOn), 3);
  EXPECT_EQ(ActionService::Providers::defaultSourceSize(root() + "/missing", goOn), 0);
  EXPECT_EQ(ActionService::Providers::defaultSourceSize(root(), [] { return false; }), 0) << "a given-up walk stops";
}

TEST_F(CompressActionTest, AFailedOrGivenUpArchiveIsRemoved) {
  // The source doesn't exist, so the write fails on its own. What matters is that no partial
  // archive stays behind to occupy the name.
  const auto written = writeZipArchive(root() + "/missing", root() + "/missing.zip");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, ActionErrorCode::underlying);
  EXPECT_FALSE(std::filesystem::exists(root() + "/missing.zip"));

  scratch.writeFile("Data/a", "abc");
  int asks = 0;
  // The callback agrees on the first ask and refuses on the second, so the writer stops partway.
  // Giving up is reported as ECANCELED on the source path, wrapped like other file errors.
  const auto stopped = writeZipArchive(root() + "/a", root() + "/a.zip", [&] { return ++asks < 2; });
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), ActionError::underlying(FileError::fromErrno(ECANCELED, "compress", root() + "/a")));
  EXPECT_FALSE(std::filesystem::exists(root() + "/a.zip"));
}

// Another process swaps a subfolder for a link to a private folder, over and over, while archives
// are written: no archive may hold what lies behind the link.
TEST_F(CompressActionTest, AFolderSwappedForALinkWhileWritingNeverLeadsOutside) {
  testing::makeDirectory(root() + "/Projects");
  testing::makeDirectory(root() + "/Projects/sub");
  // Twenty files keep the walk inside sub for longer, which gives the swap more chances to fall in
  // the middle of it.
  for (int index = 0; index < 20; ++index) {
    scratch.writeFile("Data/Projects/sub/inside" + std::to_string(index), "inside");
  }
  testing::makeDirectory(scratch / "Secret", 0700);
  scratch.writeFile("Secret/secret.txt", "SECRET");
  const std::string sub = root() + "/Projects/sub";
  const std::string away = root() + "/Projects/sub.away";
  // Atomic because the test thread sets it while the swapper reads it.
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    // Each cycle moves the real folder away, puts a link in its place, removes the link and moves
    // the folder back. The flag is looked at only between cycles, so the thread doesn't quit
    // halfway through a swap.
    while (!stop.load()) {
      if (::rename(sub.c_str(), away.c_str()) == 0) {
        ::symlink((scratch / "Secret").c_str(), sub.c_str());
        ::unlink(sub.c_str());
        ::rename(away.c_str(), sub.c_str());
      }
    }
  });
  int leaks = 0;
  int written = 0;
  for (int round = 0; round < 60; ++round) {
    // Each round gets a name of its own, since the writer refuses an existing file. The archives
    // lie outside Projects, so no round packs an earlier one.
    const std::string archive = scratch / ("round" + std::to_string(round) + ".zip");
    if (!writeZipArchive(root() + "/Projects", archive)) {
      continue;  // the item changed under the walk: a refusal is fine, a leak is not
    }
    ++written;
    for (const ListedEntry& entry : listZip(archive)) {
      // Looks for the private data under any name and for the private file name with any data. An
      // entry for the link itself isn't a leak: its path is Projects/sub and its contents are only
      // the link's target.
      leaks += entry.contentsOrLinkTarget == "SECRET" || entry.path.find("secret") != std::string::npos;
    }
  }
  // The flag has to be set before join, which would otherwise wait forever. No fatal assertion may
  // stand between starting the thread and joining it, because destroying a joinable std::thread
  // ends the process.
  stop = true;
  swapper.join();
  EXPECT_EQ(leaks, 0);
  // Without this the test would also pass if every round had been refused and no archive had been
  // looked at.
  EXPECT_GT(written, 0);
}

TEST_F(CompressActionTest, TheArchiveIsPrivateWhileWrittenAndSkipsWhatAZipCannotHold) {
  testing::makeDirectory(root() + "/Projects");
  scratch.writeFile("Data/Projects/plan.txt", "plan");
  // Opening a FIFO for reading normally blocks until a writer turns up, and none does here, so a
  // walk that opened it would hang.
  ASSERT_EQ(::mkfifo((root() + "/Projects/pipe").c_str(), 0600), 0);
  const std::string archive = root() + "/Projects.zip";
  mode_t modeWhileWriting = 0;
  // The progress callback serves as a probe: it records the archive's permissions the first time
  // the file can be seen and always lets the writer go on. A value of 0 means nothing has been
  // recorded yet.
  const auto written = writeZipArchive(root() + "/Projects", archive, [&] {
    struct stat status {};
    if (modeWhileWriting == 0 && ::stat(archive.c_str(), &status) == 0) {
      modeWhileWriting = status.st_mode & 07777;
    }
    return true;
  });
  ASSERT_TRUE(written) << written.error().errorDescription();
  EXPECT_EQ(modeWhileWriting, 0600);
  struct stat finished {};
  ASSERT_EQ(::stat(archive.c_str(), &finished), 0);
  // The umask can be read only by setting it, so a temporary value goes in and the old one is put
  // back at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  // The finished file has the permissions of an ordinary new file: a mask of 022 gives 0644, one
  // of 077 gives 0600.
  EXPECT_EQ(finished.st_mode & 07777, 0644 & ~mask);
  EXPECT_EQ(listZip(archive), (std::vector<ListedEntry>{
                                  {"Projects/", AE_IFDIR, ""},
                                  {"Projects/plan.txt", AE_IFREG, "plan"},
                              })) << "the FIFO is passed over, and never blocks the walk";
}

}  // namespace
}  // namespace quorrel
