/*
 * Measures selections against a small hand-built tree and compares the item count, the total size
 * and the number of unresolved items. Selected paths are resolved relative to the root path given
 * with the tree, and a selected descendant of a resolved folder adds to the count but not to the
 * size. One unresolved item is enough to leave the whole selection without a size.
 */
#include "Quorrel/viewer/window/SelectionSizeSummary.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

IndexNode summaryFile(std::string_view name, std::int64_t size) {
  return IndexNode(name, size, Timestamp{}, NodeKind::file, std::nullopt);
}

// A folder's total is its own size plus its children's, so "a" measures 30 with an own size of 0.
IndexNode summaryFolder(std::string_view name, std::vector<IndexNode> children, std::int64_t ownSize = 0) {
  IndexNode folder(name, ownSize, Timestamp{}, NodeKind::directory, std::nullopt);
  for (IndexNode& child : children) {
    folder.addChild(std::move(child));
  }
  return folder;
}

// /r: a/ (x 10, y 20), "a b" 7, b 5, neg -5
const IndexNode measuredTree =
    summaryFolder("r", {summaryFolder("a", {summaryFile("x", 10), summaryFile("y", 20)}), summaryFile("a b", 7),
                        summaryFile("b", 5), summaryFile("neg", -5)});

TEST(SelectionSizeSummary, MeasuresEachItemOnceAndReportsWhatItCannotResolve) {
  struct Case {
    const char* what;
    SelectionPathSet paths;
    std::string rootPath;
    SelectionSizeSummary expected;
  };
  // Expected values read as count, size, unresolved. The root's 37 is 30 + 7 + 5 - 5. In the
  // sorting case a space comes before a slash in byte order, so "/r/a b" falls between "/r/a" and
  // "/r/a/x"; it must neither be taken for a descendant nor end the folder's run, giving 30 + 7.
  // The last case shows that the root path, not the node's name "r", decides how paths resolve.
  const Case cases[] = {
      {"nothing selected", {}, "/r", {0, 0, 0}},
      {"a folder and its descendant count once", {"/r/a", "/r/a/x"}, "/r", {2, 30, 0}},
      {"siblings add up", {"/r/a/x", "/r/b"}, "/r", {2, 15, 0}},
      {"a name that sorts inside a folder's descendants", {"/r/a", "/r/a b", "/r/a/x", "/r/a/y"}, "/r", {4, 37, 0}},
      {"the root swallows the rest", {"/r", "/r/a/y", "/r/b"}, "/r", {3, 37, 0}},
      {"doubled and trailing slashes", {"/r//a/"}, "/r", {1, 30, 0}},
      {"a sibling prefix is outside", {"/rx", "/r/b"}, "/r", {2, std::nullopt, 1}},
      {"missing", {"/r/a/z"}, "/r", {1, std::nullopt, 1}},
      {"negative size", {"/r/neg"}, "/r", {1, std::nullopt, 1}},
      {"an unresolved folder leaves its descendant measured alone", {"/r/gone", "/r/gone/x", "/r/b"}, "/r",
       {3, std::nullopt, 2}},
      {"a root at /", {"/a/x", "/a b"}, "/", {2, 17, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectionSizeSummary::measure(c.paths, &measuredTree, c.rootPath), c.expected) << c.what;
  }
}

TEST(SelectionSizeSummary, WithoutATreeOrWhenStoppedEveryItemIsUnresolved) {
  const SelectionPathSet paths{"/r/a", "/r/b"};
  EXPECT_EQ(SelectionSizeSummary::measure(paths, nullptr, "/r"), (SelectionSizeSummary{2, std::nullopt, 2}));
  std::stop_source stop;
  // Stopped before measuring begins, so the result matches the one without a tree.
  stop.request_stop();
  EXPECT_EQ(SelectionSizeSummary::measure(paths, &measuredTree, "/r", stop.get_token()),
            (SelectionSizeSummary{2, std::nullopt, 2}));
}

TEST(SelectionSizeSummary, ASumBeyond64BitsHasNoSize) {
  constexpr std::int64_t half = std::int64_t{1} << 62;
  // The folder's own size offsets its children, so the tree itself stays in range.
  const IndexNode huge = summaryFolder("r", {summaryFile("a", half), summaryFile("b", half)}, -half);
  // 2^62 + 2^62 is 2^63, one more than a signed 64-bit integer holds. Both items were found, so
  // the unresolved count stays 0 and only the size is missing.
  EXPECT_EQ(SelectionSizeSummary::measure({"/r/a", "/r/b"}, &huge, "/r"), (SelectionSizeSummary{2, std::nullopt, 0}));
}

}  // namespace
}  // namespace quorrel
