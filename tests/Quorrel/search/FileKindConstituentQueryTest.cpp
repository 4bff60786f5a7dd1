/*
 * Checks file-kind queries from validation to paging, along with the statistics and the tree walk
 * that deal with the same kinds of item. Small trees built by hand give exact counts, bytes and
 * paths to compare. The tests share a few rules: a bundle is one item whose inside is not walked,
 * totals cover the whole match while rows cover one page, and some items get their kind from their
 * path. The last test cuts a walk into shares and requires the same items and node count as the
 * uncut walk.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Quorrel/search/FileKindConstituentQuery.h"
#include "Quorrel/search/FileKindConstituentQueryEvaluator.h"
#include "Quorrel/search/FileKindItemWalk.h"
#include "Quorrel/search/FileKindStats.h"
#include "core/index/tree/IndexNode.h"
#include "core/index/tree/IndexNodeChildren.h"
#include "tests/Quorrel/search/SearchTestSupport.h"

namespace quorrel {
namespace {

using ConstituentCode = FileKindConstituentQueryValidationError::Code;
using quorrel::testing::textFilter;

// Gives each node the same empty timestamp and leaves the last part unset, so nodes differ only in
// name, size and kind.
IndexNode fileKindNode(std::string name, std::int64_t size, NodeKind kind = NodeKind::file) {
  return IndexNode(std::move(name), size, Timestamp{}, kind, std::nullopt);
}

// /r holding `photos` photos of 10 bytes in /r/pics, a bundle of 500 files, a link and a song.
IndexNode fileKindTree(int photos) {
  IndexNode root = fileKindNode("r", 0, NodeKind::directory);
  IndexNode pictures = fileKindNode("pics", 0, NodeKind::directory);
  for (int index = 0; index < photos; ++index) {
    // Numbering from 1000 keeps the names at four digits for up to 9000 photos, so order by name
    // equals order of creation: the item at offset 200 is p1200.jpg.
    pictures.addChild(fileKindNode("p" + std::to_string(1000 + index) + ".jpg", 10));
  }
  IndexNode bundle = fileKindNode("Tool.app", 0, NodeKind::directory);
  for (int index = 0; index < 500; ++index) {
    bundle.addChild(fileKindNode("inner" + std::to_string(index) + ".jpg", 1));
  }
  // The folders are filled before this point because they are moved into the root; the local
  // variables no longer hold the tree afterwards.
  root.addChild(std::move(pictures));
  root.addChild(std::move(bundle));
  root.addChild(fileKindNode("link", 7, NodeKind::symlink));
  root.addChild(fileKindNode("song.mp3", 40));
  return root;
}

// Keeps the order and any repeats of the errors, so a comparison with a list pins the order of the
// checks too.
std::vector<ConstituentCode> codesOf(const FileKindConstituentQuery& query) {
  std::vector<ConstituentCode> codes;
  for (const auto& error : query.validationErrors()) {
    codes.push_back(error.code);
  }
  return codes;
}

TEST(FileKindConstituentQueryTest, ValidationReportsEveryFailedCheckInOrder) {
  auto query = [](std::int64_t schema, std::int64_t offset, std::int64_t limit) {
    FileKindConstituentQuery made;
    made.schemaVersion = schema;
    made.offset = offset;
    made.limit = limit;
    return made;
  };
  // Offset plus limit may reach 100'000 and no more: 99'000 + 1000 passes, 99'001 + 1000 does not.
  // A limit of 100'001 breaks both the limit rule and the window rule, so both are reported. The
  // largest 64-bit offset with a limit of 1 must also give windowTooLarge, though a plain signed
  // sum of the two would overflow.
  const struct {
    FileKindConstituentQuery query;
    std::vector<ConstituentCode> codes;
  } cases[] = {
      {query(1, 0, 1000), {}},
      {query(1, 99'000, 1000), {}},
      {query(1, 99'001, 1000), {ConstituentCode::windowTooLarge}},
      {query(1, 0, 0), {ConstituentCode::invalidLimit}},
      {query(1, 0, 100'001), {ConstituentCode::invalidLimit, ConstituentCode::windowTooLarge}},
      {query(1, -1, 1), {ConstituentCode::invalidOffset}},
      {query(1, -1, 0), {ConstituentCode::invalidOffset, ConstituentCode::invalidLimit}},
      {query(2, -1, 1), {ConstituentCode::unsupportedSchemaVersion, ConstituentCode::invalidOffset}},
      {query(1, std::numeric_limits<std::int64_t>::max(), 1), {ConstituentCode::windowTooLarge}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.query.toJson().dump());
    EXPECT_EQ(codesOf(testCase.query), testCase.codes);
  }

  FileKindConstituentQuery sorted;
  // Node kind and file extension are refused as sort fields here, while size between them is
  // allowed. That makes the reported positions 0 and 2.
  sorted.sort = {{InvestigationSortField::nodeKind, InvestigationSortDirection::ascending},
                 {InvestigationSortField::sizeBytes, InvestigationSortDirection::descending},
                 {InvestigationSortField::fileExtension, InvestigationSortDirection::ascending}};
  sorted.scope = FileKindConstituentScope::currentSubtree("");
  sorted.include = textFilter("");
  const auto errors = sorted.validationErrors();
  // One error for the empty scope path, two for the sort and one for the include filter, in that
  // order. The number in "sort[2].field" is the position in the sort list, not among the errors.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0].field, "scope.path");
  EXPECT_EQ(errors[1].field, "sort[0].field");
  EXPECT_EQ(errors[2].field, "sort[2].field");
  EXPECT_EQ(errors[3].code, ConstituentCode::invalidIncludeFilter);
  // Only the start of the field is fixed, since the rest can point to a place inside the filter.
  EXPECT_TRUE(errors[3].field.starts_with("include")) << errors[3].field;
  EXPECT_TRUE(errors[3].investigationError.has_value());
}

TEST(FileKindConstituentQueryTest, EqualQueriesWriteEqualTextAndTheIncludeFilterOnlyWhenPresent) {
  FileKindConstituentQuery query;
  query.category = FileKindCategory::photo;
  query.scope = FileKindConstituentScope::currentSubtree("/r/pics");
  EXPECT_FALSE(query.toJson().contains("include"));
  EXPECT_EQ(query.toJson()["scope"], (nlohmann::json{{"type", "currentSubtree"}, {"path", "/r/pics"}}));
  EXPECT_EQ(query.toJson()["category"], "photo");
  FileKindConstituentQuery copy = query;
  // Compares the dumped text, so key order and number format must agree too, not just the values.
  EXPECT_EQ(copy.toJson().dump(), query.toJson().dump());
  copy.include = textFilter("p");
  EXPECT_NE(copy.toJson().dump(), query.toJson().dump());
}

TEST(FileKindConstituentQueryTest, PagesThroughOneKindAndCountsEveryItem) {
  const IndexNode tree = fileKindTree(250);
  FileKindConstituentQuery query;
  query.category = FileKindCategory::photo;
  query.sort = {{InvestigationSortField::name, InvestigationSortDirection::ascending}};
  // Runs a query on the whole tree with an empty cancellation callback; the tests below change
  // only the query between calls.
  auto evaluate = [&tree](const FileKindConstituentQuery& asked) {
    return FileKindConstituentQueryEvaluator::evaluate(asked, tree, "/r", Timestamp{}, 256, {});
  };
  auto first = evaluate(query);
  ASSERT_TRUE(first.has_value());
  // Totals cover all 250 matches, 250 * 10 = 2500 bytes, although the page holds only the default
  // limit of 200 rows.
  EXPECT_EQ(first->totalCount, 250) << "the bundle's photos are the bundle's";
  EXPECT_EQ(first->totalBytes, 2500);
  EXPECT_EQ(first->rows.size(), 200u);
  EXPECT_EQ(first->rows.front().path, "/r/pics/p1000.jpg");
  EXPECT_FALSE(first->hasPrevious);
  EXPECT_TRUE(first->hasMore);
  EXPECT_TRUE(first->truncated);
  // Root, pics, 250 photos, bundle, link and song make 255 nodes. Items of other kinds are visited
  // and counted as well; they just do not match.
  EXPECT_EQ(first->visitedNodes, 1 + 1 + 250 + 1 + 1 + 1) << "nothing inside the bundle is walked";

  // The second page starts where the first ended and holds the remaining 250 - 200 = 50 rows.
  query.offset = 200;
  auto second = evaluate(query);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->rows.size(), 50u);
  EXPECT_EQ(second->rows.front().path, "/r/pics/p1200.jpg");
  EXPECT_TRUE(second->hasPrevious);
  EXPECT_FALSE(second->hasMore);

  // An offset past the last match is a valid query with an empty page, not an error. Earlier rows
  // exist, so hasPrevious stays true.
  query.offset = 400;
  auto beyond = evaluate(query);
  ASSERT_TRUE(beyond.has_value());
  EXPECT_TRUE(beyond->rows.empty());
  EXPECT_TRUE(beyond->hasPrevious);
  EXPECT_FALSE(beyond->hasMore);

  query.offset = 0;
  query.include = textFilter("nothing-like-this");
  auto none = evaluate(query);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->totalCount, 0);
  EXPECT_EQ(none->totalBytes, 0);
  // The include filter is applied to items the walk has reached; it does not shorten the walk, so
  // the visited count is the same as without it.
  EXPECT_EQ(none->visitedNodes, first->visitedNodes);
}

TEST(FileKindConstituentQueryTest, StopsPagingAtTheWindowLimit) {
  IndexNode root = fileKindNode("r", 0, NodeKind::directory);
  // 50 items more than the 100'000 that offset plus limit may reach.
  for (int index = 0; index < 100'050; ++index) {
    root.addChild(fileKindNode("s" + std::to_string(index) + ".mp3", 1));
  }
  FileKindConstituentQuery query;
  query.category = FileKindCategory::audio;
  query.offset = 99'900;
  query.limit = 100;
  auto page = FileKindConstituentQueryEvaluator::evaluate(query, root, "/", Timestamp{}, 256, {});
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->rows.size(), 100u);
  // The page ends at 99'900 + 100 = 100'000. Fifty songs are left, but a query for the next page
  // would fail validation, so hasMore is false and truncated alone tells that rows are missing.
  EXPECT_FALSE(page->hasMore);
  EXPECT_TRUE(page->truncated);
  EXPECT_EQ(page->rows.front().path.substr(0, 2), "/s") << "no doubled slash below the root \"/\"";
}

TEST(FileKindConstituentQueryTest, FailsWithTheRightErrorForBadScopesInvalidQueriesAndCancellation) {
  const IndexNode tree = fileKindTree(3);
  using ErrorCode = FileKindConstituentQueryExecutionError::Code;
  FileKindConstituentQuery query;
  query.category = FileKindCategory::photo;
  // Turns a result into its error, or nullopt on success, so the checks can read the code and
  // message directly. The callback gives the same answer each time it is asked.
  auto failure = [&tree](const FileKindConstituentQuery& asked, bool cancelled) {
    auto result = FileKindConstituentQueryEvaluator::evaluate(asked, tree, "/r", Timestamp{}, 1,
                                                              [cancelled] { return cancelled; });
    return result ? std::nullopt : std::optional(result.error());
  };
  // This path lies under the root "/r" but names no node; "/elsewhere" below is not under the root
  // at all. The two cases have separate codes.
  query.scope = FileKindConstituentScope::currentSubtree("/r/missing");
  ASSERT_TRUE(failure(query, false));
  EXPECT_EQ(failure(query, false)->code, ErrorCode::scopePathNotFound);
  EXPECT_EQ(failure(query, false)->field, "scope");
  query.scope = FileKindConstituentScope::currentSubtree("/elsewhere");
  EXPECT_EQ(failure(query, false)->code, ErrorCode::scopePathOutsideSnapshot);
  // A scope that exists is needed here, so that cancellation is the only reason left to fail.
  query.scope = FileKindConstituentScope::currentSubtree("/r");
  EXPECT_EQ(failure(query, true)->code, ErrorCode::cancelled);
  EXPECT_EQ(failure(query, true)->message, "File-kind constituent evaluation was cancelled.");
  // The query is validated before cancellation is looked at, so a caller learns of a bad query
  // even when it has already cancelled.
  query.limit = 0;
  EXPECT_EQ(failure(query, true)->code, ErrorCode::invalidQuery) << "invalid wins over cancelled";
  EXPECT_EQ(failure(query, true)->message, "The file-kind constituent query is invalid.");
}

TEST(FileKindConstituentQueryTest, StatisticsCountBundlesWholeAndOrderTiesByDisplayName) {
  // Four photos of 10 bytes equal the one song of 40, which forces the tie. The bundle is one app
  // item of 500 bytes, and its 500 inner photos add nothing to the photo row.
  const std::vector<FileKindStatsRow> rows = computeFileKindStats(fileKindTree(4), "/r");
  const std::vector<FileKindStatsRow> expected{
      {FileKindCategory::app, 500, 1},
      {FileKindCategory::audio, 40, 1},
      {FileKindCategory::photo, 40, 4},
      {FileKindCategory::symlink, 7, 1},
  };
  EXPECT_EQ(rows, expected) << "equal bytes go by display name";

  // A folder that is no bundle is not an item, so an empty one gives no rows. A root that is
  // itself a file is an item, and its row is kept even at 0 bytes.
  EXPECT_TRUE(computeFileKindStats(fileKindNode("empty", 0, NodeKind::directory), std::nullopt).empty());
  EXPECT_EQ(computeFileKindStats(fileKindNode("zero.mp3", 0), std::nullopt),
            (std::vector<FileKindStatsRow>{{FileKindCategory::audio, 0, 1}}));

  // The scan builder saturates a folder's size; its files' sizes still add up past it.
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  // The folder's size and file count are stated by hand, with the size already at the largest
  // value. Its two files add up to one byte more than that, so the sum for the audio row has to be
  // capped on its own.
  const IndexNode sparse = IndexNode::fromParts(
      {"sparse", largest, Timestamp{}, PackedNodeKindAndFileCount::make(NodeKind::directory, false, 2), 0, 0},
      IndexNodeChildren::fromNodes({fileKindNode("a.mp3", largest), fileKindNode("b.mp3", 1)}));
  EXPECT_EQ(computeFileKindStats(sparse, "/sparse"),
            (std::vector<FileKindStatsRow>{{FileKindCategory::audio, largest, 2}}))
      << "a sum past the largest size stays there";
}

// Most items are judged by name alone; the few whose path decides get their own path, built
// after the walk has passed other folders without one.
TEST(FileKindConstituentQueryTest, JudgesItemsWhosePathDecidesByTheirOwnPath) {
  // A name of 40 letters with no extension, which says nothing of the kind; only the folders above
  // it make the file a model.
  const std::string digest(40, 'a');
  IndexNode root = fileKindNode("r", 0, NodeKind::directory);
  // Wraps one child in a new folder. Nested calls build a path from the inside out, so the
  // innermost call is the file.
  const auto folder = [](std::string name, IndexNode child) {
    IndexNode made = fileKindNode(std::move(name), 0, NodeKind::directory);
    made.addChild(std::move(child));
    return made;
  };
  // The sizes 1, 2, 4 and 8 differ in each sum they can form, so a row's bytes show exactly which
  // files landed in it.
  root.addChild(folder("a", folder("b", fileKindNode("x.jpg", 1))));
  root.addChild(folder("c", folder("d", folder(".ollama", fileKindNode("notes.md", 2)))));
  // A control case: the name resembles a model, but no folder above it says so, and the file is
  // counted as other.
  root.addChild(folder("e", fileKindNode("Model.bin", 4)));
  root.addChild(folder("models--m", folder("blobs", fileKindNode(digest, 8))));

  const std::vector<FileKindStatsRow> expected{
      {FileKindCategory::aiModel, 8, 1},
      {FileKindCategory::other, 4, 1},
      {FileKindCategory::toolData, 2, 1},
      {FileKindCategory::photo, 1, 1},
  };
  EXPECT_EQ(computeFileKindStats(root, "/r"), expected);
  const auto onlyRowPath = [&root](FileKindCategory category) {
    FileKindConstituentQuery query;
    query.category = category;
    auto page = FileKindConstituentQueryEvaluator::evaluate(query, root, "/r", Timestamp{}, 256, {});
    // Asks for the size before taking the first row. A wrong count yields a text that equals no
    // path, so the comparison fails instead of reading from an empty list.
    return page && page->rows.size() == 1 ? page->rows.front().path : std::string("(not one row)");
  };
  EXPECT_EQ(onlyRowPath(FileKindCategory::toolData), "/r/c/d/.ollama/notes.md");
  EXPECT_EQ(onlyRowPath(FileKindCategory::other), "/r/e/Model.bin");
  EXPECT_EQ(onlyRowPath(FileKindCategory::aiModel), "/r/models--m/blobs/" + digest);
}

// Split into shares of any size, the walk still takes every item once, judged as the whole walk
// judges it (bundles whole, a tool's storage by its path), and counts every node once.
TEST(FileKindConstituentQueryTest, SharesOfASplitWalkTakeWhatTheWholeWalkTakes) {
  IndexNode root = fileKindTree(30);
  // A tool folder with files at two depths, so a cut can fall between the folder and the items
  // whose kind depends on it. Even top.jpg has the folder in its path.
  IndexNode store = fileKindNode(".ollama", 0, NodeKind::directory);
  IndexNode deep = fileKindNode("deep", 0, NodeKind::directory);
  for (int index = 0; index < 12; ++index) {
    deep.addChild(fileKindNode("n" + std::to_string(index) + ".md", 1));
  }
  store.addChild(std::move(deep));
  store.addChild(fileKindNode("top.jpg", 2));
  root.addChild(std::move(store));
  // Drains a walk, adding one "path category" line for each item. The node count is read after the
  // loop, once the walk has passed its last node.
  const auto taken = [](FileKindItemWalk& walk, std::vector<std::string>& items) {
    while (walk.next()) {
      items.push_back(std::string(walk.path()) + " " + std::string(rawValue(walk.category())));
    }
    return walk.walkedNodes();
  };
  std::vector<std::string> whole;
  FileKindItemWalk wholeWalk(root, "/r", 1, {});
  const std::int64_t wholeNodes = taken(wholeWalk, whole);
  // Shares need not give items in the order of the whole walk, so both lists are sorted. Repeats
  // are kept, which makes an item taken twice show up as a difference.
  std::ranges::sort(whole);

  // The tree has 545 nodes that are not folders, so a share size of 1000 leaves it in one piece
  // and the smaller sizes must cut it.
  for (const std::int64_t shareFiles : {1, 2, 7, 40, 1000}) {
    SCOPED_TRACE(shareFiles);
    const FileKindItemWalk::Split split = FileKindItemWalk::split(root, "/r", shareFiles);
    std::vector<std::string> shared;
    // Splitting passes some nodes itself and no share counts them again. Starting the sum at 0
    // would lose them.
    std::int64_t nodes = split.walkedNodes;
    for (const FileKindItemWalk::Share& share : split.shares) {
      FileKindItemWalk walk(share, 1, {});
      nodes += taken(walk, shared);
    }
    std::ranges::sort(shared);
    EXPECT_EQ(shared, whole);
    EXPECT_EQ(nodes, wholeNodes);
    EXPECT_EQ(split.shares.size() == 1, shareFiles == 1000);
  }
}

}  // namespace
}  // namespace quorrel
