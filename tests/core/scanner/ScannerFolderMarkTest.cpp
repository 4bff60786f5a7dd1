#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/scanner/FastLocalFilesystemEnumerator.h"
#include "core/scanner/LocalTreeWalk.h"
#include "core/scanner/Scanner.h"
#include "core/scanner/WalkPage.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/core/scanner/ScannerTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::fakeStat;

// A walk on one thread that sends the pages it was given, as they are.
class PagedWalk final : public LocalTreeWalk {
 public:
  PagedWalk(std::string rootPath, std::vector<std::unique_ptr<WalkPage>> pages)
      : rootPath_(std::move(rootPath)), pages_(std::move(pages)) {}

  const std::string& rootPath() const override { return rootPath_; }
  std::size_t mostWalkers() const override { return 1; }
  void run(WalkHandover& handover) override {
    for (std::unique_ptr<WalkPage>& page : pages_) {
      if (!handover.pages.send(std::move(page))) {
        return;
      }
    }
  }
  void abandon() override {}

 private:
  const std::string rootPath_;
  std::vector<std::unique_ptr<WalkPage>> pages_;
};

// A record lies in the folder of the record sent before it when both come from one run of that
// folder's steps on one page: excluded, unreadable and completed entries between do not break
// the run, a listing of the same folder text goes on with it, and a new page starts afresh. A
// page's first step comes as a step value of its own, whose folder is not told: the record after
// it is not marked either.
TEST(ScannerFolderMarkTest, MarksTheRecordsOfThePreviousRecordsFolder) {
  testing::TemporaryDirectory root;
  struct stat rootStat {};
  ASSERT_EQ(lstat(root.path().c_str(), &rootStat), 0);
  const std::string top = root.path() + "/";
  const std::string sub = root.path() + "/d/";
  std::uint64_t inode = 100;
  const auto file = [&] { return fakeStat(S_IFREG, rootStat.st_dev, inode++, 1); };
  const EntrySettlement leaf = EntrySettlement::leaf();

  auto first = std::make_unique<WalkPage>();
  const struct stat folder = fakeStat(S_IFDIR, rootStat.st_dev, 2);
  first->addListedEntry(1, top, "d", folder, EntrySettlement::directory(true, folder));
  first->addListedEntry(1, top, "a", file(), leaf);
  first->addListedEntry(1, top, "excluded", file(), EntrySettlement{});
  first->addListedEntry(1, top, "b", file(), leaf);
  first->addUnstattableEntry(top + "unreadable", EACCES);
  first->addListedEntry(1, top, "c", file(), leaf);
  first->addCompletion(top + "empty", {rootStat.st_dev, 3}, 1);
  first->addListedEntry(1, top, "e", file(), leaf);
  first->addListedEntry(2, sub, "x", file(), leaf);
  first->addListedEntry(2, sub, "y", file(), leaf);
  first->addListedEntry(3, sub, "z", file(), leaf);  // another listing, the same folder text
  first->addListedEntry(4, top, "f", file(), leaf);
  auto second = std::make_unique<WalkPage>();
  second->addListedEntry(4, top, "g", file(), leaf);  // the listing goes on on a new page
  second->addListedEntry(4, top, "h", file(), leaf);
  second->addListedEntry(4, top, "i", file(), leaf);
  second->addFinished();
  std::vector<std::unique_ptr<WalkPage>> pages;
  pages.push_back(std::move(first));
  pages.push_back(std::move(second));

  ManualClock clock;
  Scanner scanner(root.path(), {}, {}, 7, FilesystemMetadataCapturePolicy::disabled(), 0, clock);
  scanner.enumeratorForTesting = std::make_shared<FastLocalFilesystemEnumerator>(
      std::make_shared<PagedWalk>(root.path(), std::move(pages)), clock);
  const std::vector<ScanRecord> records = testing::drain(scanner).records();

  const std::vector<std::pair<std::string, bool>> expected{
      {top + "d", false}, {top + "a", false}, {top + "b", true}, {top + "c", true},
      {top + "e", true},  {sub + "x", false}, {sub + "y", true}, {sub + "z", true},
      {top + "f", false}, {top + "g", false}, {top + "h", false}, {top + "i", true}};
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ(records[index].path, expected[index].first);
    EXPECT_EQ(records[index].isInPreviousRecordsFolder(), expected[index].second) << expected[index].first;
  }
}

}  // namespace
}  // namespace quorrel
