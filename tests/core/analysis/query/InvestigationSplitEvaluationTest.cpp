// An evaluation whose walk is split over threads gives what the whole walk gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "tests/core/analysis/AnalysisTestSupport.h"

namespace quorrel {
namespace {

using Evaluator = InvestigationQueryEvaluator;
using testing::directoryNode;
using testing::indexFileNode;

// As the share size this is larger than any tree's file count, so the evaluation that gets it
// serves as the reference the split ones are compared with.
constexpr std::int64_t kWholeWalk = std::numeric_limits<std::int64_t>::max();

// Files of four sizes and three dates, so that most matches tie, in folders four levels deep
// whose names fold alike ("a", "A", "é", "É", "K" and the Kelvin sign) and may extend one another
// ("a" and "a."); deep inside, two folders whose names differ only in case, whose contents
// interleave, and beside them files whose names differ only in case. About 5000 files.
IndexNode splitTree() {
  // The fixed seed repeats the same random sequence on each run, so a failing comparison can be
  // reproduced.
  std::mt19937 random(7);
  const std::vector<std::string> stems{"a", "A", "a.", "b-", "B", "\xC3\xA9", "\xC3\x89", "k", "K", "\xE2\x84\xAA"};
  const auto roll = [&random](std::size_t below) { return static_cast<std::size_t>(random() % below); };
  // The stems hold no digits, so the appended number alone keeps two names in one folder apart,
  // whatever stems are drawn.
  const auto name = [&](int number) { return stems[roll(stems.size())] + std::to_string(number); };
  // The lambda receives itself as `self` because it cannot name itself inside its own initializer,
  // and it states its return type because the recursive call comes before the return. Each level
  // gets a third of the files of the one above: 800, 266, 88 and 29 per folder from the root down.
  const auto folder = [&](const auto& self, std::string folderName, int depth, int files) -> IndexNode {
    IndexNode made = directoryNode(folderName);
    for (int file = 0; file < files; ++file) {
      made.addChild(indexFileNode(name(file), static_cast<std::int64_t>(roll(4)), 1'000 + static_cast<std::int64_t>(roll(3))));
    }
    for (int child = 0; depth < 3 && child < 4; ++child) {
      // Child folders are numbered on from the last file, so a folder never shares a name with a
      // file beside it.
      made.addChild(self(self, name(files + child), depth + 1, files / 3));
    }
    return made;
  };
  IndexNode root = folder(folder, "/r", 0, 800);
  // Starting at depth 2 leaves room for one more level: 60 files here and four subfolders with 20
  // files each.
  IndexNode deep = folder(folder, "deep", 2, 60);
  for (const char* twin : {"Data", "data"}) {
    // At depth 3 no subfolders are made. Both twins number their 20 files from 0 with random
    // stems, which is what makes their contents interleave once case is ignored.
    deep.addChild(folder(folder, twin, 3, 20));
  }
  root.addChild(std::move(deep));
  for (const char* twin : {"Twin", "twin", "TWIN"}) {
    root.addChild(indexFileNode(twin, 3));
  }
  return root;
}

// `paths` keeps the result order, so a different order counts as a difference. The node pointers
// can be compared because both evaluations read the same tree.
struct Outcome {
  std::vector<std::string> paths;
  std::int64_t matched;
  std::int64_t visited;
  bool truncated;
  std::vector<const IndexNodeStorage*> matchedNodes;
  std::vector<const IndexNodeStorage*> contextNodes;

  bool operator==(const Outcome&) const = default;
};

// Makes two node lists comparable whatever order the walk filled them in and however often a node
// occurs. Sorting must come first, since `unique` drops only adjacent repeats.
std::vector<const IndexNodeStorage*> asSet(std::vector<const IndexNodeStorage*> nodes) {
  std::ranges::sort(nodes);
  nodes.erase(std::ranges::unique(nodes).begin(), nodes.end());
  return nodes;
}

Outcome evaluated(const InvestigationQuery& query, const IndexNode& root, std::int64_t shareFiles) {
  auto marked =
      Evaluator::evaluateMarked(query, root, "/r", testing::atSeconds(2'000), 256, [] { return false; }, shareFiles);
  EXPECT_TRUE(marked);
  // EXPECT_TRUE records the failure but does not leave the function, so this return keeps the code
  // below from reading a missing value.
  if (!marked) {
    return {};
  }
  Outcome outcome{{}, marked->result.totalMatched, marked->result.visitedNodes, marked->result.truncated,
                  asSet(marked->nodes.matched), asSet(marked->nodes.context)};
  for (std::size_t row = 0; row < marked->result.size(); ++row) {
    outcome.paths.push_back(marked->result.path(row));
  }
  return outcome;
}

InvestigationQuery query(std::int64_t limit, std::vector<InvestigationSortDescriptor> sort, bool namesOne = false) {
  InvestigationQuery made;
  made.maximumResults = limit;
  made.sort = std::move(sort);
  // The filter keeps names that contain "1", which thins out the matches while leaving some in
  // folders throughout the tree.
  if (namesOne) {
    made.include = InvestigationFilter::matching({InvestigationPredicate::Text{
        InvestigationTextField::name, InvestigationTextMatch::contains, "1", false}});
  }
  return made;
}

TEST(InvestigationSplitEvaluation, EqualsTheWholeWalkForEveryLimitAndOrder) {
  using Field = InvestigationSortField;
  constexpr auto up = InvestigationSortDirection::ascending;
  constexpr auto down = InvestigationSortDirection::descending;
  // The limits run from a single row to 100000, more than the tree has nodes, so both cut and
  // complete results are compared.
  std::vector<InvestigationQuery> queries{
      query(100'000, {{Field::sizeBytes, down}, {Field::path, up}}, true),
      query(50, {{Field::sizeBytes, down}, {Field::path, up}}),
      query(1, {{Field::sizeBytes, up}}),
      query(3'000, {{Field::sizeBytes, up}}, true),
      query(3'000, {{Field::path, down}}),
      query(50, {{Field::path, up}}),
      query(50, {{Field::name, up}, {Field::sizeBytes, down}}),
      query(3'000, {{Field::modifiedAt, down}}, true),
      query(500, {{Field::nodeKind, up}, {Field::sizeBytes, down}}),
  };
  InvestigationQuery subtree = query(2'000, {{Field::sizeBytes, down}});
  subtree.scope = {InvestigationScope::CurrentSubtree{"/r/deep"}};
  queries.push_back(subtree);

  const IndexNode root = splitTree();
  for (const InvestigationQuery& each : queries) {
    SCOPED_TRACE(each.maximumResults);
    const Outcome whole = evaluated(each, root, kWholeWalk);
    // Guards against a comparison of two empty results, which would pass without showing anything.
    EXPECT_FALSE(whole.paths.empty());
    // 5: shares so small that the twin folders are entered; 300: they lie in one share.
    for (const std::int64_t shareFiles : {5, 60, 300, 2'000}) {
      SCOPED_TRACE(shareFiles);
      EXPECT_EQ(evaluated(each, root, shareFiles), whole);
    }
  }
}

TEST(InvestigationSplitEvaluation, ACancelledSplitWalkReturnsNoResult) {
  const IndexNode root = splitTree();
  // The counter is atomic because the threads of a split walk may ask at the same time. The first
  // three questions get false; the fourth and later ones get true, so cancellation, once
  // signalled, stays in force.
  std::atomic<int> asked = 0;
  const auto marked = Evaluator::evaluateMarked(query(50, {}), root, "/r", testing::atSeconds(2'000), 256,
                                                [&asked] { return ++asked > 3; }, 300);
  ASSERT_FALSE(marked);
  EXPECT_EQ(marked.error().code, InvestigationQueryExecutionError::Code::cancelled);
}

}  // namespace
}  // namespace quorrel
