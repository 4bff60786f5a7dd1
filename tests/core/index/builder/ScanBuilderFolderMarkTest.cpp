/*
 * Feeds the same stream of edits to two builders, one told which records lie in the folder of the
 * record before them and one given the paths alone, and expects equal results. applyStream plays a
 * stream into a builder, and expectSameBuiltTree walks both snapshots together. The counters are
 * then compared between the builders and, for the logical figures, with a recount of each
 * builder's own tree.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/index/builder/ScanBuilder.h"
#include "tests/core/index/builder/ScanBuilderTestSupport.h"

namespace quorrel {
namespace {

using testing::atSecond;
using testing::recount;

// One edit of a scan's stream; `marked` for a record in the folder of the record just before it.
struct StreamEdit {
  // A snapshot edit uses no path, and only file and directory records look at the mark.
  enum class Kind { file, directory, completion, removal, snapshot };
  Kind kind;
  std::string path;
  bool marked = false;
  std::uint64_t inode = 0;  // a directory's, and its completion's
};

using MarkedEdit = StreamEdit::Kind;

// Plays the edits in order. The full path is passed for marked records too, so the two builders
// differ in nothing but the flag.
void applyStream(ScanBuilder& builder, const std::vector<StreamEdit>& edits, bool takesMarks) {
  // Sizes run 1, 2, 3 over the file records only, so a file that lands in the wrong folder changes
  // that folder's total. In the first stream /r/d gets 3 + 4 = 7, /r/e gets 5 + 6 = 11 and the
  // root 36.
  std::int64_t size = 1;
  for (const StreamEdit& edit : edits) {
    const bool marked = takesMarks && edit.marked;
    switch (edit.kind) {
      case MarkedEdit::file:
        builder.insert(edit.path, size++, atSecond(10), NodeKind::file, nullptr, std::nullopt, std::nullopt,
                       ScanFileLinkMultiplicity::single, marked);
        break;
      case MarkedEdit::directory:
        builder.insert(edit.path, 0, atSecond(20), NodeKind::directory, nullptr, HardlinkID{1, edit.inode},
                       std::nullopt, ScanFileLinkMultiplicity::unknown, marked);
        break;
      case MarkedEdit::completion: builder.completeDirectory(edit.path, HardlinkID{1, edit.inode}); break;
      case MarkedEdit::removal: builder.remove(edit.path); break;
      // The returned tree is dropped; the call matters for what it does to the builder between two
      // marked records.
      case MarkedEdit::snapshot: (void)builder.snapshot(); break;
    }
  }
}

// Compares two nodes and then their children by name. A failed ASSERT leaves only the current
// call, so the siblings of a differing node are still compared.
void expectSameBuiltTree(IndexNodeView marked, IndexNodeView plain, const std::string& path) {
  ASSERT_EQ(marked.kind(), plain.kind()) << path;
  EXPECT_EQ(marked.size(), plain.size()) << path;
  EXPECT_EQ(marked.fileCount(), plain.fileCount()) << path;
  if (!path.empty()) {  // the root is dated when its builder was made
    EXPECT_EQ(marked.mtime(), plain.mtime()) << path;
  }
  EXPECT_EQ(marked.filesystemIdentity(), plain.filesystemIdentity()) << path;
  // With equal child counts, finding each plain child by name in the marked tree also rules out an
  // extra child there.
  ASSERT_EQ(marked.children().size(), plain.children().size()) << path;
  for (const IndexNodeView child : plain.children()) {
    const std::optional<IndexNodeView> found = marked.children().find(child.name());
    ASSERT_TRUE(found.has_value()) << path << "/" << child.name();
    expectSameBuiltTree(*found, child, path + "/" + std::string(child.name()));
  }
}

// Each stream marks its records as a scanner would; what moved or cleared the cursor in between
// (a completion, a removal, an insertion that left no cursor, one outside the root) must make the
// builder find the marked record's folder by its path again.
TEST(ScanBuilderFolderMarkTest, MarkedRecordsMakeTheTreeTheirPathsMake) {
  // Each stream puts a marked record behind an edit that may make the remembered folder useless.
  // In "a removal between" the files have sizes 1, 2 and 3; /r/a is removed before the last,
  // marked one, which must create the folder again, so the root ends at size 3.
  const struct {
    const char* name;
    std::vector<StreamEdit> edits;
  } streams[] = {
      {"one folder after another",
       {{MarkedEdit::file, "/r/a"}, {MarkedEdit::file, "/r/b", true}, {MarkedEdit::directory, "/r/d", true, 2}, {MarkedEdit::file, "/r/d/x"},
        {MarkedEdit::file, "/r/d/y", true}, {MarkedEdit::file, "/r/e/z"}, {MarkedEdit::file, "/r/e/w", true}, {MarkedEdit::file, "/r/c"},
        {MarkedEdit::file, "/r/f", true}}},
      {"completions and snapshots between",
       {{MarkedEdit::directory, "/r/d", false, 2}, {MarkedEdit::file, "/r/d/x"}, {MarkedEdit::completion, "/r/e", false, 9},
        {MarkedEdit::file, "/r/d/y", true}, {MarkedEdit::snapshot, ""}, {MarkedEdit::file, "/r/d/z", true}, {MarkedEdit::completion, "/r/d", false, 2},
        {MarkedEdit::file, "/r/g"}, {MarkedEdit::file, "/r/h", true}}},
      {"a record below a sealed folder leaves no cursor",
       {{MarkedEdit::directory, "/r/s", false, 3}, {MarkedEdit::file, "/r/s/x"}, {MarkedEdit::completion, "/r/s", false, 3},
        {MarkedEdit::file, "/r/t"}, {MarkedEdit::file, "/r/s/y"}, {MarkedEdit::file, "/r/s/z", true}}},
      {"a removal between",
       {{MarkedEdit::file, "/r/a/x"}, {MarkedEdit::removal, "/r/a/x"}, {MarkedEdit::file, "/r/a/y", true}, {MarkedEdit::removal, "/r/a"},
        {MarkedEdit::file, "/r/a/z", true}}},
      {"paths the cursor cannot hold",
       {{MarkedEdit::file, "/r/a/x"}, {MarkedEdit::file, "/elsewhere/y"}, {MarkedEdit::file, "/elsewhere/q", true}, {MarkedEdit::file, "/r/a/./z"},
        {MarkedEdit::file, "/r/a/./w", true}, {MarkedEdit::file, "/r//b/v"}, {MarkedEdit::file, "/r//b/u", true}}},
      {"an item of another kind in the way",
       {{MarkedEdit::file, "/r/a/x"}, {MarkedEdit::file, "/r/a/d", true}, {MarkedEdit::directory, "/r/a/d", true, 4}, {MarkedEdit::file, "/r/a/d/y"},
        {MarkedEdit::file, "/r/a/d/x", true}}},
  };
  for (const auto& stream : streams) {
    SCOPED_TRACE(stream.name);
    ScanBuilder marked{"/r", std::nullopt, nullptr, HardlinkID{1, 1}, FilesystemMetadataCapturePolicy::disabled()};
    ScanBuilder plain{"/r", std::nullopt, nullptr, HardlinkID{1, 1}, FilesystemMetadataCapturePolicy::disabled()};
    applyStream(marked, stream.edits, true);
    applyStream(plain, stream.edits, false);
    expectSameBuiltTree(marked.snapshot(), plain.snapshot(), "");
    // A sealed children map's capacity follows where its children's blocks were carved, which
    // differs between two builders: the maps' figures are checked against each builder's own tree.
    const auto structure = [](const ScanBuilder& builder) {
      // Only figures that do not depend on the children maps' capacity are picked, so that they
      // can be compared across the builders.
      const ScanBuilderLogicalStructureCounts logical = builder.logicalStructureCounts();
      const ScanBuilderRepresentationCounts representation = builder.representationCounts();
      return std::array{logical.nodeCount,
                        logical.nameUTF8ByteCount,
                        logical.directoryNodeCount,
                        logical.nonEmptyDirectoryNodeCount,
                        logical.heapBackedNameCount,
                        logical.heapBackedNameUTF8ByteCount,
                        representation.mutableNodeShellCount,
                        representation.mutableNodeShellNameUTF8ByteCount,
                        representation.sealedImmutableNodeCount,
                        representation.sealedImmutableNameUTF8ByteCount};
    };
    // The snapshots were taken above, so both builders are compared in the same state, after the
    // same calls.
    EXPECT_EQ(structure(marked), structure(plain));
    EXPECT_EQ(marked.ignoredInputCounts(), plain.ignoredInputCounts());
    // The whole set of logical counts, map figures included, is held against the builder's own
    // recount.
    EXPECT_EQ(marked.logicalStructureCounts(), recount(marked).logical);
    EXPECT_EQ(plain.logicalStructureCounts(), recount(plain).logical);
  }
}

}  // namespace
}  // namespace quorrel
