#include "core/scanner/DirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::makeDirectory;
using testing::TemporaryDirectory;

using Listed = std::vector<std::pair<std::string, unsigned char>>;

Listed listAll(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(descriptor, 0) << path;
  WalkProgress progress(1);
  DirectoryListing listing;
  EXPECT_EQ(listing.read(descriptor, progress, 0), 0);
  ::close(descriptor);
  EXPECT_GT(progress.itemsNoted(), 0u);
  Listed listed;
  for (DirectoryListing::Entry entry; listing.next(entry);) {
    EXPECT_EQ(entry.name.data()[entry.name.size()], '\0') << entry.name;
    listed.emplace_back(std::string(entry.name), entry.type);
  }
  std::sort(listed.begin(), listed.end());
  return listed;
}

// Names of every length the padding of a record can hide a name's end in, a subdirectory for
// its type, and, beyond what one read buffer holds, enough files that the listing is gathered.
TEST(DirectoryListing, HandsOutEveryNameOnceWithItsLengthAndType) {
  struct Case {
    std::size_t longestName;
    std::size_t extraFiles;
  };
  for (const Case& c : {Case{40, 0}, Case{255, 2000}}) {
    TemporaryDirectory root;
    Listed expected;
    for (std::size_t length = 1; length <= c.longestName; ++length) {
      const std::string name(length, static_cast<char>('a' + length % 26));
      root.writeFile(name);
      expected.emplace_back(name, DT_REG);
    }
    for (std::size_t index = 0; index < c.extraFiles; ++index) {
      const std::string name = "file-" + std::to_string(index);
      root.writeFile(name);
      expected.emplace_back(name, DT_REG);
    }
    makeDirectory(root / "sub");
    expected.emplace_back("sub", DT_DIR);
    std::sort(expected.begin(), expected.end());

    Listed listed = listAll(root.path());
    // Some file systems give no types: only the names then.
    if (std::all_of(listed.begin(), listed.end(), [](const auto& entry) { return entry.second == DT_UNKNOWN; })) {
      for (auto& entry : expected) {
        entry.second = DT_UNKNOWN;
      }
    }
    EXPECT_EQ(listed, expected) << "longest name " << c.longestName << ", extra files " << c.extraFiles;
  }
}

}  // namespace
}  // namespace quorrel
