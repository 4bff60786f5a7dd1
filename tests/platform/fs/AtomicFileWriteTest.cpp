/*
 * Exercises whole-file replacement on a real temporary folder, first through writeFileAtomically
 * and then through the separate steps of StagedFileReplacement. New content waits in a temporary
 * beside the target until commit renames it into place. Counting the folder's entries after each
 * outcome shows whether a temporary was left over.
 */
#include "platform/fs/AtomicFileWrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::contentsOf;
using testing::TemporaryDirectory;

// Counts every direct entry whatever its name, so a leftover temporary shows up without the test
// knowing what it is called.
std::size_t entryCount(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
    count += 1;
  }
  return count;
}

TEST(AtomicFileWrite, CreatesOrReplacesTheWholeFile) {
  TemporaryDirectory folder;
  const std::string path = folder / "file";
  // Five letters, a NUL and five letters make 11; the explicit length keeps the NUL from ending
  // the content.
  ASSERT_TRUE(writeFileAtomically(path, std::string("first\0bytes", 11)));
  EXPECT_EQ(contentsOf(path), std::string("first\0bytes", 11));
  ASSERT_TRUE(writeFileAtomically(path, "second"));
  EXPECT_EQ(contentsOf(path), "second");
  EXPECT_EQ(entryCount(folder.path()), 1u) << "no temporary is left behind";

  // The umask belongs to the whole process, so the former one is put back. Clearing the bits of
  // 027 from 0666 leaves 0640.
  const mode_t mask = umask(027);
  ASSERT_TRUE(writeFileAtomically(folder / "masked", "x"));
  umask(mask);
  struct stat status {};
  ASSERT_EQ(stat((folder / "masked").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u) << "a new file gets 0666 less the umask";
}

TEST(AtomicFileWrite, AFailureLeavesTheTargetAsItWasAndNothingBeside) {
  TemporaryDirectory folder;
  ASSERT_EQ(mkdir((folder / "occupied").c_str(), 0755), 0);
  auto intoFolder = writeFileAtomically(folder / "occupied", "x");
  ASSERT_FALSE(intoFolder);
  EXPECT_EQ(intoFolder.error().errorNumber, EISDIR);
  EXPECT_EQ(intoFolder.error().path, folder / "occupied");
  EXPECT_EQ(entryCount(folder.path()), 1u);

  auto noFolder = writeFileAtomically(folder / "missing/file", "x");
  ASSERT_FALSE(noFolder);
  EXPECT_EQ(noFolder.error().errorNumber, ENOENT);

  // As a C string this path would end at the NUL and name "a", so it must be refused.
  EXPECT_FALSE(writeFileAtomically(std::string("a\0b", 3), "x"));
}

TEST(AtomicFileWrite, AStagedReplacementChangesTheTargetOnlyWhenCommitted) {
  TemporaryDirectory folder;
  const std::string path = folder.writeFile("file", "former");
  {
    auto dropped = StagedFileReplacement::stage(path, "dropped");
    ASSERT_TRUE(dropped);
    EXPECT_EQ(entryCount(folder.path()), 2u) << "the temporary waits beside the target";
    // Both the moved-from object and this one end with the block, and together they must remove
    // the temporary.
    StagedFileReplacement moved = std::move(*dropped);
  }
  EXPECT_EQ(contentsOf(path), "former");
  EXPECT_EQ(entryCount(folder.path()), 1u) << "a dropped replacement leaves nothing beside";

  auto staged = StagedFileReplacement::stage(path, "new");
  ASSERT_TRUE(staged);
  ASSERT_TRUE(staged->commit());
  EXPECT_EQ(contentsOf(path), "new");
  EXPECT_FALSE(staged->commit()) << "once only";
  EXPECT_EQ(entryCount(folder.path()), 1u);

  // The steps go in order: create, append as often as needed, flush, commit. A commit tried too
  // early fails but leaves the replacement usable, as the later flush and commit show.
  auto inPieces = StagedFileReplacement::create(path);
  ASSERT_TRUE(inPieces);
  ASSERT_TRUE(inPieces->append("in "));
  ASSERT_TRUE(inPieces->append(std::string("pieces\0", 7)));
  EXPECT_FALSE(inPieces->commit()) << "not before it is flushed";
  ASSERT_TRUE(inPieces->flush());
  EXPECT_FALSE(inPieces->append("late")) << "closed once flushed";
  EXPECT_EQ(contentsOf(path), "new");
  ASSERT_TRUE(inPieces->commit());
  EXPECT_EQ(contentsOf(path), std::string("in pieces\0", 10));

  ASSERT_EQ(mkdir((folder / "occupied").c_str(), 0755), 0);
  // Staging succeeds because the temporary goes beside the folder, not into it; only the rename
  // over a directory fails.
  auto intoFolder = StagedFileReplacement::stage(folder / "occupied", "x");
  ASSERT_TRUE(intoFolder) << "the temporary can be written";
  auto refused = intoFolder->commit();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().errorNumber, EISDIR);
  // The two entries are "file" and "occupied".
  EXPECT_EQ(entryCount(folder.path()), 2u) << "a refused rename removes the temporary";
}

}  // namespace
}  // namespace quorrel
