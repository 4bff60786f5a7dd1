/*
 * Checks how the tiles of a treemap are compared with the tree captured at a starting scan. The
 * rules for one fact and for splitting a path are tested first, then the whole analysis:
 * validation of scope, limits and paths, the lookup of each tile in the starting tree, and the
 * facts that come out. Further tests bound how many stored children a lookup reads and when a stop
 * request is noticed. The last test compares random trees with a plain map. The builders at the
 * top keep the cases short, and most analyses go through one helper whose stop token can never be
 * triggered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

#include "Quorrel/growth/DeltaTreemapAnalysis.h"
#include "Quorrel/growth/DeltaTreemapCheckpoint.h"

namespace quorrel {
namespace {

using DeltaDirection = DeltaTreemapSignedBytes::Direction;
using GrowthStatus = GrowthNode::Status;
using DeltaError = DeltaTreemapAnalysisError;
using VisibleItems = std::vector<DeltaTreemapVisibleItem>;

constexpr std::int64_t kLargestSize = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kSmallestSize = std::numeric_limits<std::int64_t>::min();
// The widest possible difference, from the smallest to the largest signed size, is 2^64 - 1. It
// just fits here, which is why a change is kept as a direction and an unsigned magnitude.
constexpr std::uint64_t kLargestMagnitude = std::numeric_limits<std::uint64_t>::max();
const Timestamp kStartingScanDate = Timestamp(std::chrono::seconds(1'765'000'000));

// Keeps the children in the order given and does not sort them or check for repeated names. The
// size is also taken as given, and need not be the sum of the children.
BaselineNode baselineFolder(std::string name, std::int64_t size, std::vector<BaselineNode> children = {}) {
  return {std::move(name), NodeKind::directory, size, std::move(children)};
}

BaselineNode baselineFile(std::string name, std::int64_t size) { return {std::move(name), NodeKind::file, size, {}}; }

// Takes over the tree and gives it the fixed date, so results can be compared with a known value.
DeltaTreemapBaseline capturedBaseline(BaselineNode root) {
  return DeltaTreemapBaseline::capturedAt(std::make_shared<const BaselineNode>(std::move(root)), kStartingScanDate);
}

DeltaTreemapVisibleItem visibleFile(std::string path, std::int64_t size = 1) {
  return {std::move(path), NodeKind::file, size};
}

DeltaTreemapVisibleItem visibleFolder(std::string path, std::int64_t size = 1) {
  return {std::move(path), NodeKind::directory, size};
}

// Returns either a result or a failure. The root is the path where the starting tree begins, while
// the scope is the folder being shown, which may be the root or lie below it.
std::expected<DeltaTreemapAnalysisResult, DeltaTreemapAnalysisFailure> analyzeTiles(
    const VisibleItems& items, std::string_view root, std::string_view scope, const DeltaTreemapBaseline& baseline,
    DeltaTreemapVisibleAnalysisConfiguration configuration = {},
    DeltaTreemapVisibleLookupInspection* inspection = nullptr) {
  return DeltaTreemapAnalysis::analyzeVisibleItems(items, root, scope, baseline, configuration, std::stop_token(),
                                                   inspection);
}

// Gives nothing both for a success and for a cancelled run. A caller that needs to tell these
// apart must also check the outcome itself.
std::optional<DeltaError> analysisErrorOf(
    const std::expected<DeltaTreemapAnalysisResult, DeltaTreemapAnalysisFailure>& outcome) {
  if (outcome || !std::holds_alternative<DeltaError>(outcome.error())) {
    return std::nullopt;
  }
  return std::get<DeltaError>(outcome.error());
}

TEST(DeltaTreemapAnalysisTest, FactRuleComparesKindsAndSizesExactly) {
  struct Case {
    const char* label;
    DeltaTreemapVisibleItem item;
    std::optional<BaselineNode> node;
    GrowthStatus status;
    std::int64_t baselineSize;
    DeltaDirection direction;
    std::uint64_t magnitude;
  };
  // A missing node and a node of another kind are treated alike: the item is added and its
  // baseline is 0. The status does not follow the sign, as a new item of size -3 is added with a
  // decrease of 3. Growth from -3 to 5 gives 8. The smallest size has a magnitude of 2^63, which a
  // signed 64-bit value cannot hold.
  const std::vector<Case> cases{
      {"new item", visibleFile("/r/x", 5), std::nullopt, GrowthStatus::added, 0, DeltaDirection::increase, 5},
      {"new empty item", visibleFile("/r/x", 0), std::nullopt, GrowthStatus::added, 0, DeltaDirection::unchanged, 0},
      {"new item of negative size", visibleFile("/r/x", -3), std::nullopt, GrowthStatus::added, 0,
       DeltaDirection::decrease, 3},
      {"new item of the smallest size", visibleFile("/r/x", kSmallestSize), std::nullopt, GrowthStatus::added, 0,
       DeltaDirection::decrease, std::uint64_t{1} << 63},
      {"folder became a file", visibleFile("/r/x", 7), baselineFolder("x", 100), GrowthStatus::added, 0,
       DeltaDirection::increase, 7},
      {"equal", visibleFile("/r/x", 42), baselineFile("x", 42), GrowthStatus::unchanged, 42, DeltaDirection::unchanged,
       0},
      {"grown across zero", visibleFile("/r/x", 5), baselineFile("x", -3), GrowthStatus::grown, -3,
       DeltaDirection::increase, 8},
      {"shrunk", visibleFolder("/r/x", 10), baselineFolder("x", 25), GrowthStatus::shrunk, 25, DeltaDirection::decrease,
       15},
      {"widest growth", visibleFile("/r/x", kLargestSize), baselineFile("x", kSmallestSize), GrowthStatus::grown,
       kSmallestSize, DeltaDirection::increase, kLargestMagnitude},
      {"widest shrink", visibleFile("/r/x", kSmallestSize), baselineFile("x", kLargestSize), GrowthStatus::shrunk,
       kLargestSize, DeltaDirection::decrease, kLargestMagnitude},
  };
  for (const Case& test : cases) {
    // The null pointer stands for a path that the starting scan did not have.
    const DeltaTreemapCurrentFact fact =
        DeltaTreemapAnalysis::currentFact(test.item, test.node ? &*test.node : nullptr);
    EXPECT_EQ(fact, (DeltaTreemapCurrentFact{test.item.path, test.item.kind, test.item.currentSize, test.baselineSize,
                                             DeltaTreemapSignedBytes{test.direction, test.magnitude},
                                             DeltaTreemapChange::known(test.status)}))
        << test.label;
  }
}

TEST(DeltaTreemapAnalysisTest, ComponentRuleSplitsOnlyCleanPathsBelowTheBase) {
  using Components = std::optional<std::vector<std::string_view>>;
  struct Case {
    std::string_view path;
    std::string_view base;
    Components expected;
  };
  // An empty list means that the path is the base itself, while no value means that the path is
  // not a clean path below it. /Users/ab starts with the text /Users/a but not at a component
  // boundary, so it is refused. A slash at the end is accepted on the base but not on the path,
  // and "/" works as a base without a second slash.
  const std::vector<Case> cases{
      {"/Users/a/b/c", "/Users/a", std::vector<std::string_view>{"b", "c"}},
      {"/Users/a", "/Users/a", std::vector<std::string_view>{}},
      {"/Users/ab", "/Users/a", std::nullopt},
      {"/Users/a/", "/Users/a", std::nullopt},
      {"/Users/a/b/", "/Users/a", std::nullopt},
      {"/Users/a/b//c", "/Users/a", std::nullopt},
      {"/Users", "/Users/a", std::nullopt},
      {"/x", "/", std::vector<std::string_view>{"x"}},
      {"/", "/", std::vector<std::string_view>{}},
      {"//x", "/", std::nullopt},
      {"/Users/a/b", "/Users/a/", std::vector<std::string_view>{"b"}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(DeltaTreemapAnalysis::pathComponents(test.path, test.base), test.expected)
        << test.path << " below " << test.base;
  }
}

TEST(DeltaTreemapAnalysisTest, PairsEveryTileWithTheStartingScanNodeAtItsPath) {
  // A small tree whose root path is given as /r by the calls below. It holds a file called notes,
  // which the tiles later show as a folder, and entries that no tile mentions.
  const DeltaTreemapBaseline baseline = capturedBaseline(
      baselineFolder("r", 100,
                     {
                         baselineFolder("docs", 60, {baselineFile("a.txt", 10), baselineFile("b.txt", 50)}),
                         baselineFile("notes", 30),
                         baselineFolder("old", 10),
                     }));
  const VisibleItems items{visibleFile("/r/docs/b.txt", 70), visibleFile("/r/docs/c.txt", 4),
                           visibleFolder("/r/notes", 30), visibleFolder("/r/tmp", 0)};
  const auto outcome = analyzeTiles(items, "/r", "/r", baseline);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->baseline.capturedAt, kStartingScanDate);
  EXPECT_TRUE(outcome->removedFactsByPath.empty()) << "/r/old and /r/docs/a.txt went, but tiles show only what is";
  ASSERT_EQ(outcome->currentFactsByPath.size(), items.size());
  const auto& facts = outcome->currentFactsByPath;
  EXPECT_EQ(facts.at("/r/docs/b.txt").change, DeltaTreemapChange::known(GrowthStatus::grown));
  // The tile has 70 bytes and the starting scan had 50, so the increase is 20.
  EXPECT_EQ(facts.at("/r/docs/b.txt").delta, (DeltaTreemapSignedBytes{DeltaDirection::increase, 20}));
  EXPECT_EQ(facts.at("/r/docs/c.txt").change, DeltaTreemapChange::known(GrowthStatus::added));
  EXPECT_EQ(facts.at("/r/notes").change, DeltaTreemapChange::known(GrowthStatus::added)) << "was a file, now a folder";
  // Both sizes are 30, but a change of kind means that the old size is not used at all.
  EXPECT_EQ(facts.at("/r/notes").baselineSize, 0);
  // A new folder of size 0 is added by status, although its size difference is unchanged.
  EXPECT_EQ(facts.at("/r/tmp").delta, (DeltaTreemapSignedBytes{DeltaDirection::unchanged, 0}));

  const auto whole = analyzeTiles({visibleFolder("/r", 90)}, "/r", "/r", baseline);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->currentFactsByPath.at("/r").change, DeltaTreemapChange::known(GrowthStatus::shrunk))
      << "the root tile is compared with the starting scan's root, whatever its stored name";
  // Only the scope moves to /r/docs. The path is still resolved from /r, which finds the stored
  // size of 60.
  const auto zoomed = analyzeTiles({visibleFolder("/r/docs", 60)}, "/r", "/r/docs", baseline);
  ASSERT_TRUE(zoomed);
  EXPECT_EQ(zoomed->currentFactsByPath.at("/r/docs").change, DeltaTreemapChange::known(GrowthStatus::unchanged));
}

TEST(DeltaTreemapAnalysisTest, UnknownBaselineGivesUnknownFactsWithoutSizes) {
  const auto outcome =
      analyzeTiles({visibleFile("/r/a", 3), visibleFolder("/r/b", 9)}, "/r", "/r", DeltaTreemapBaseline::unknown());
  ASSERT_TRUE(outcome);
  // No date is reported, so a reader of the result can tell an unknown baseline from a captured
  // one.
  EXPECT_EQ(outcome->baseline.capturedAt, std::nullopt);
  EXPECT_EQ(outcome->currentFactsByPath.at("/r/b"),
            (DeltaTreemapCurrentFact{"/r/b", NodeKind::directory, 9, std::nullopt, std::nullopt,
                                     DeltaTreemapChange::unknown()}));

  const auto emptyUnknown = analyzeTiles({}, "/r", "/r", DeltaTreemapBaseline::unknown());
  const auto emptyCaptured = analyzeTiles({}, "/r", "/r", capturedBaseline(baselineFolder("r", 0)));
  ASSERT_TRUE(emptyUnknown && emptyCaptured);
  // With no tiles and no baseline the result equals a default one. A captured baseline still
  // leaves its date in the result, as the next line shows.
  EXPECT_EQ(*emptyUnknown, DeltaTreemapAnalysisResult{});
  EXPECT_EQ(*emptyCaptured, (DeltaTreemapAnalysisResult{{kStartingScanDate}, {}, {}}));
}

TEST(DeltaTreemapAnalysisTest, BadInputFailsWithTheFirstFaultWhateverTheBaseline) {
  struct Case {
    const char* label;
    VisibleItems items;
    std::string root;
    std::string scope;
    DeltaTreemapVisibleAnalysisConfiguration configuration;
    std::optional<DeltaError> expected;  // none: succeeds
  };
  const DeltaTreemapVisibleAnalysisConfiguration standard;
  // The prefix limit counts distinct paths from the root down, the root included. /r/a/b needs
  // three: /r, /r/a and /r/a/b. It passes with a limit of 3, and adding /r/c makes a fourth and
  // fails.
  const auto limits = [](std::int64_t targets, std::int64_t prefixes) {
    return DeltaTreemapVisibleAnalysisConfiguration{targets, prefixes, 256};
  };
  // Many cases hold more than one fault, to fix which one is reported. A bad scope comes before
  // too many items, and an overlap comes before the prefix limit. The overlap error names the
  // parent first whatever the input order, and of several descendants it names the first by name:
  // /r/a/b and not /r/a/x. A limit error carries the limit and not the number of items, so three
  // items against a limit of 2 report 2. The same path given twice has its own error.
  const std::vector<Case> cases{
      {"scope with a trailing slash",
       {},
       "/r",
       "/r/",
       standard,
       DeltaError{DeltaError::InvalidVisibleScope{"/r", "/r/"}}},
      {"scope outside the root", {}, "/r", "/q", standard, DeltaError{DeltaError::InvalidVisibleScope{"/r", "/q"}}},
      {"bad scope before too many items",
       {visibleFile("/r/a"), visibleFile("/r/b")},
       "/r",
       "/r//s",
       limits(1, 10),
       DeltaError{DeltaError::InvalidVisibleScope{"/r", "/r//s"}}},
      {"exactly the item limit", {visibleFile("/r/a"), visibleFile("/r/b")}, "/r", "/r", limits(2, 10), std::nullopt},
      {"one item over",
       {visibleFile("/r/a"), visibleFile("/r/b"), visibleFile("/r/c")},
       "/r",
       "/r",
       limits(2, 10),
       DeltaError{DeltaError::VisibleTargetLimitExceeded{2}}},
      {"no item allowed",
       {visibleFile("/r/a")},
       "/r",
       "/r",
       limits(0, 10),
       DeltaError{DeltaError::VisibleTargetLimitExceeded{0}}},
      {"parent first",
       {visibleFolder("/a"), visibleFile("/a/b")},
       "/",
       "/",
       standard,
       DeltaError{DeltaError::OverlappingVisiblePaths{"/a", "/a/b"}}},
      {"child first",
       {visibleFile("/a/b"), visibleFolder("/a")},
       "/",
       "/",
       standard,
       DeltaError{DeltaError::OverlappingVisiblePaths{"/a", "/a/b"}}},
      {"first descendant by name",
       {visibleFile("/r/a/x"), visibleFile("/r/a/b"), visibleFolder("/r/a")},
       "/r",
       "/r",
       standard,
       DeltaError{DeltaError::OverlappingVisiblePaths{"/r/a", "/r/a/b"}}},
      {"root tile then any other",
       {visibleFolder("/r"), visibleFile("/r/a")},
       "/r",
       "/r",
       standard,
       DeltaError{DeltaError::OverlappingVisiblePaths{"/r", "/r/a"}}},
      {"repeated path",
       {visibleFile("/r/a"), visibleFile("/r/a")},
       "/r",
       "/r",
       standard,
       DeltaError{DeltaError::DuplicateVisiblePath{"/r/a"}}},
      {"trailing slash",
       {visibleFile("/r/x/")},
       "/r",
       "/r",
       standard,
       DeltaError{DeltaError::VisiblePathOutsideScope{"/r/x/", "/r"}}},
      {"empty component",
       {visibleFile("/r/x//y")},
       "/r",
       "/r",
       standard,
       DeltaError{DeltaError::VisiblePathOutsideScope{"/r/x//y", "/r"}}},
      {"beside the zoomed folder",
       {visibleFile("/r/s/a"), visibleFile("/r/t")},
       "/r",
       "/r/s",
       standard,
       DeltaError{DeltaError::VisiblePathOutsideScope{"/r/t", "/r/s"}}},
      {"the zoomed folder itself", {visibleFolder("/r/s")}, "/r", "/r/s", standard, std::nullopt},
      {"prefix limit met", {visibleFile("/r/a/b")}, "/r", "/r", limits(10, 3), std::nullopt},
      {"prefix limit passed",
       {visibleFile("/r/a/b"), visibleFile("/r/c")},
       "/r",
       "/r",
       limits(10, 3),
       DeltaError{DeltaError::VisiblePrefixLimitExceeded{3}}},
      {"only the root allowed",
       {visibleFile("/r/a")},
       "/r",
       "/r",
       limits(10, 1),
       DeltaError{DeltaError::VisiblePrefixLimitExceeded{1}}},
      {"the root needs no prefix", {visibleFolder("/r")}, "/r", "/r", limits(10, 1), std::nullopt},
      {"no prefix allowed",
       {visibleFile("/r/a")},
       "/r",
       "/r",
       limits(10, 0),
       DeltaError{DeltaError::VisiblePrefixLimitExceeded{0}}},
      {"overlap found before the limit",
       {visibleFile("/r/a"), visibleFile("/r/a/b")},
       "/r",
       "/r",
       limits(10, 2),
       DeltaError{DeltaError::OverlappingVisiblePaths{"/r/a", "/r/a/b"}}},
  };
  for (const Case& test : cases) {
    // Each case runs with an unknown baseline and with a captured empty root. Validation must give
    // the same answer for both, even though the unknown one has no tree to look in.
    for (const DeltaTreemapBaseline& baseline :
         {DeltaTreemapBaseline::unknown(), capturedBaseline(baselineFolder("r", 0))}) {
      const auto outcome = analyzeTiles(test.items, test.root, test.scope, baseline, test.configuration);
      // Checked apart from the error, because a cancelled run would also show no analysis error.
      EXPECT_EQ(outcome.has_value(), !test.expected) << test.label;
      EXPECT_EQ(analysisErrorOf(outcome), test.expected)
          << test.label << (baseline.captured ? " (captured)" : " (unknown)");
    }
  }
}

TEST(DeltaTreemapAnalysisTest, RepeatedStartingScanNameFailsOnlyWhenLookedUp) {
  // The folder d holds two children called b. The tree itself is accepted, and the fault matters
  // only to a lookup that needs that name.
  const DeltaTreemapBaseline baseline = capturedBaseline(
      baselineFolder("r", 9,
                     {baselineFile("a", 1), baselineFolder("d", 4, {baselineFile("b", 2), baselineFile("b", 2)}),
                      baselineFile("z", 4)}));
  // The second tile searches inside d for c, so passing through a folder with a repeated name is
  // allowed.
  EXPECT_TRUE(analyzeTiles({visibleFile("/r/a"), visibleFile("/r/d/c")}, "/r", "/r", baseline));
  // The error gives the full path of the folder and the repeated name, so the place can be found
  // in the starting scan.
  EXPECT_EQ(analysisErrorOf(analyzeTiles({visibleFile("/r/d/b")}, "/r", "/r", baseline)),
            (DeltaError{DeltaError::DuplicateBaselineChild{"/r/d", "b"}}));
}

TEST(DeltaTreemapAnalysisTest, TilesBelowAStartingScanFileAreAddedWithoutReadingItsChildren) {
  // A malformed starting scan whose file holds a child: the walk must never look there.
  BaselineNode oddFile = baselineFile("d", 5);
  // The child has the name and size of the first tile. If the walk did read it, that tile would
  // come out as unchanged with a baseline of 5, and not as added with 0.
  oddFile.children.push_back(baselineFile("x", 5));
  const DeltaTreemapBaseline baseline = capturedBaseline(baselineFolder("r", 5, {std::move(oddFile)}));
  DeltaTreemapVisibleLookupInspection inspection;
  const auto outcome =
      analyzeTiles({visibleFile("/r/d/x", 5), visibleFile("/r/d/y", 2)}, "/r", "/r", baseline, {}, &inspection);
  ASSERT_TRUE(outcome);
  for (const auto& [path, fact] : outcome->currentFactsByPath) {
    EXPECT_EQ(fact.change, DeltaTreemapChange::known(GrowthStatus::added)) << path;
    EXPECT_EQ(fact.baselineSize, 0) << path;
  }
  // Two tiles lie below d, yet the count is that of a single lookup: the path they share is
  // resolved once.
  EXPECT_EQ(inspection.storedBaselineChildInspections(), 2) << "one probe and the candidate for d, nothing below";
}

TEST(DeltaTreemapAnalysisTest, LookupReadsLogarithmicallyManyStoredChildren) {
  std::vector<BaselineNode> children;
  for (int index = 0; index < 1000; ++index) {
    // Adding 1000 keeps every number at four digits, so the names are made in ascending byte
    // order, from n1000 to n1999.
    children.push_back(baselineFile("n" + std::to_string(1000 + index), index));
  }
  const DeltaTreemapBaseline baseline = capturedBaseline(baselineFolder("r", 0, std::move(children)));
  // The first, a middle and the last stored name, then two that are absent: n0999 sorts before all
  // of them and n5 after all of them.
  for (const std::string name : {"n1000", "n1500", "n1999", "n0999", "n5"}) {
    // New for every name, so the counts do not add up across lookups.
    DeltaTreemapVisibleLookupInspection inspection;
    ASSERT_TRUE(analyzeTiles({visibleFile("/r/" + name, 7)}, "/r", "/r", baseline, {}, &inspection));
    EXPECT_GT(inspection.storedBaselineChildInspections(), 0) << name;
    // Ten halvings are enough for 1000 names, as 2^10 is 1024. The bound of 12 leaves two more
    // reads, and a walk through the whole list would go far beyond it.
    EXPECT_LE(inspection.storedBaselineChildInspections(), 12) << name;
  }
}

TEST(DeltaTreemapAnalysisTest, CheckpointLooksAtTheStopRequestEveryStrideSteps) {
  std::stop_source source;
  // The stop is requested before the first step, so the step that reports it shows only when the
  // checkpoint looks.
  source.request_stop();
  struct Case {
    std::int64_t stride;
    int firstStop;  // the step that notices the stop; 0: never
  };
  // A stride of 3 notices the stop at the third step, and -3 does the same, as only the size of
  // the number counts. A stride of 0 never looks. The smallest signed value has no positive
  // counterpart in 64 bits, and it must neither overflow nor stop within the 300 steps tried here.
  for (const Case test :
       {Case{0, 0}, Case{1, 1}, Case{-1, 1}, Case{3, 3}, Case{-3, 3}, Case{256, 256}, Case{kSmallestSize, 0}}) {
    DeltaTreemapCheckpoint checkpoint(test.stride, source.get_token());
    int stoppedAt = 0;
    // The loop ends at the first step that fails, or after 300 steps, which is enough to pass the
    // largest stride expected to stop, 256.
    for (int step = 1; step <= 300 && stoppedAt == 0; ++step) {
      stoppedAt = checkpoint.pass() ? 0 : step;
    }
    EXPECT_EQ(stoppedAt, test.firstStop) << "stride " << test.stride;
  }
}

TEST(DeltaTreemapAnalysisTest, StopRequestedOnEntryEndsBeforeAnyValidation) {
  std::stop_source source;
  source.request_stop();
  // The input has several faults: a repeated path, a scope ending in a slash, and two items
  // against a limit of one. Cancellation must be reported before any of them.
  const VisibleItems items{visibleFile("/r/a"), visibleFile("/r/a")};
  const auto outcome = DeltaTreemapAnalysis::analyzeVisibleItems(items, "/r", "/r/", DeltaTreemapBaseline::unknown(),
                                                                 {1, 1, 0}, source.get_token());
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(std::holds_alternative<DeltaTreemapAnalysisCancelled>(outcome.error()));
}

// Random starting trees and random sets of non-overlapping tiles, checked against a plain map of
// every starting-scan path that a lookup may reach (none below a file).
TEST(DeltaTreemapAnalysisTest, MatchesANaiveLookupOfEveryTilePath) {
  // Some names are the beginning of others, such as a, ab and "a b". Others differ only in case,
  // or hold a space or a character of two bytes, so a match on part of a name would show up.
  const std::vector<std::string> names{"a", "b", "ab", "B", "z", "\xC3\xA9", "a b", "0"};
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    // The generator is seeded with a fixed number, so a failure can be repeated from the seed in
    // its message.
    std::mt19937 random(seed);
    const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    // Gives sizes from -5 to 44. The cast comes before the subtraction, because the generator's
    // values are unsigned and 3 - 5 could wrap to a huge number.
    const auto randomSize = [&] { return static_cast<std::int64_t>(random() % 50) - 5; };
    const std::function<BaselineNode(std::string, int)> makeNode = [&](std::string name, int depth) {
      BaselineNode node{std::move(name), chance(70) ? NodeKind::directory : NodeKind::file, randomSize(), {}};
      if (node.kind == NodeKind::directory && depth < 4) {
        for (const std::string& child : names) {  // ascending byte order
          if (chance(40)) {
            node.children.push_back(makeNode(child, depth + 1));
          }
        }
      }
      return node;
    };
    std::vector<std::string> sortedNames = names;
    std::sort(sortedNames.begin(), sortedNames.end());
    // Both kinds of root are tried, because "/" already ends in the separator and a child path
    // must not get a second one.
    const std::string root = seed % 2 == 0 ? "/" : "/vol/r";
    BaselineNode tree = makeNode("r", 0);
    // The random root may have been made a file, which has no children. It then becomes an empty
    // folder, a valid starting tree.
    tree.kind = NodeKind::directory;

    // The map points into the tree, so the tree must stay unchanged and alive until the
    // comparisons at the end.
    std::map<std::string, const BaselineNode*> reachable;
    const std::function<void(const BaselineNode&, const std::string&)> index = [&](const BaselineNode& node,
                                                                                   const std::string& path) {
      reachable[path] = &node;
      // Files are not entered, just as the lookup must not look below them.
      if (node.kind == NodeKind::directory) {
        for (const BaselineNode& child : node.children) {
          index(child, (path.ends_with('/') ? path : path + "/") + child.name);
        }
      }
    };
    index(tree, root);

    VisibleItems items;
    const std::function<void(const std::string&, int)> pickTiles = [&](const std::string& path, int depth) {
      // The tree stops at depth 4, so a tile at depth 5 has no counterpart there. Returning once a
      // tile is made means that nothing below it is picked, and so no two tiles overlap.
      if (depth == 5 || chance(30)) {
        items.push_back({path, chance(50) ? NodeKind::file : NodeKind::directory, randomSize()});
        return;
      }
      for (const std::string& name : sortedNames) {
        if (chance(35)) {
          pickTiles((path.ends_with('/') ? path : path + "/") + name, depth + 1);
        }
      }
    };
    pickTiles(root, 0);
    // The walk gives parents and siblings in a regular order. Shuffling makes sure that the result
    // does not depend on it.
    std::shuffle(items.begin(), items.end(), random);

    // The analysis gets its own copy of the tree, separate from the one the map points into. Both
    // limits are out of reach: with eight names and five levels there can be at most 8^5 = 32,768
    // tiles and 37,449 distinct prefixes.
    const auto outcome =
        analyzeTiles(items, root, root,
                     DeltaTreemapBaseline::capturedAt(std::make_shared<const BaselineNode>(tree), kStartingScanDate),
                     {100'000, 100'000, static_cast<std::int64_t>(seed)});
    ASSERT_TRUE(outcome) << "seed " << seed;
    // One fact for each tile. With the check of every path below, this also rules out facts for
    // paths that no tile has.
    ASSERT_EQ(outcome->currentFactsByPath.size(), items.size()) << "seed " << seed;
    for (const DeltaTreemapVisibleItem& item : items) {
      const auto found = reachable.find(item.path);
      // The expected fact comes from the same rule that the first test checks with fixed values,
      // so a difference here points to the lookup and not to the comparison of sizes.
      EXPECT_EQ(outcome->currentFactsByPath.at(item.path),
                DeltaTreemapAnalysis::currentFact(item, found == reachable.end() ? nullptr : found->second))
          << "seed " << seed << " path " << item.path;
    }
  }
}

}  // namespace
}  // namespace quorrel
