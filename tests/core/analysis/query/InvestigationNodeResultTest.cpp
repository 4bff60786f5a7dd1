/*
 * Evaluates queries over a small tree, then alters and replaces that tree and checks that the
 * InvestigationNodeResult still answers as before. The searched helper gets the result from
 * evaluateMarked. The test first copies the rows out with records(), then changes the tree, and
 * compares lookup by row number and by path with that copy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "tests/core/analysis/AnalysisTestSupport.h"

namespace quorrel {
namespace {

using testing::directoryNode;
using testing::indexFileNode;

// /r: docs/{a.txt 10, deep/{c 5}}, e.jpg 30
IndexNode nodeResultTree() {
  return directoryNode("/r", {directoryNode("docs", {indexFileNode("a.txt", 10),
                                                     directoryNode("deep", {indexFileNode("c", 5)})}),
                              indexFileNode("e.jpg", 30)});
}

InvestigationNodeResult searched(const IndexNode& root, InvestigationScope scope) {
  InvestigationQuery query;
  query.scope = std::move(scope);
  auto marked = InvestigationQueryEvaluator::evaluateMarked(query, root, "/r", testing::atSeconds(2'000), 1,
                                                            [] { return false; });
  // EXPECT does not stop the function, so a failed search still needs a value to return below.
  EXPECT_TRUE(marked.has_value());
  return marked ? marked->result : InvestigationNodeResult{};
}

TEST(InvestigationNodeResultTest, RowsReadTheSearchedTreeAfterItChangedOrWasDropped) {
  const std::vector<InvestigationScope> scopes{
      {InvestigationScope::WholeScan{}},
      {InvestigationScope::CurrentVisualizationSelection{{"/r/e.jpg", "/r/docs/deep", "/r/docs"}}},
  };
  for (const InvestigationScope& scope : scopes) {
    // The body destroys its tree, so each scope starts from a fresh one.
    IndexNode root = nodeResultTree();
    const InvestigationNodeResult result = searched(root, scope);
    const InvestigationQueryResult before = result.records();
    ASSERT_FALSE(before.matches.empty());

    root.removeChild("docs");
    root.setName("renamed");
    root = directoryNode("/other");  // only the result holds the searched tree now

    EXPECT_EQ(result.records(), before);
    for (std::size_t row = 0; row < result.size(); ++row) {
      EXPECT_EQ(result.match(row), before.matches[row]);
      EXPECT_EQ(result.rowOf(before.matches[row].path), row) << before.matches[row].path;
    }
    // A path must match a row exactly: a doubled or trailing slash, a path below a file and the
    // empty string find no row.
    for (const std::string_view stranger : {"/r//docs", "/r/docs/", "/r/missing", "/elsewhere", "/r/e.jpg/x", ""}) {
      EXPECT_EQ(result.rowOf(stranger), std::nullopt) << stranger;
    }
  }
}

}  // namespace
}  // namespace quorrel
