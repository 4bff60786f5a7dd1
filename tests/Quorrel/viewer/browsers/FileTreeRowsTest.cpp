/*
 * Checks how a folder becomes the rows of a file tree list, and how those rows are built in the
 * background. The first tests call the row builder and the text helpers directly, covering order,
 * filtering, folder marks and spoken or shown texts. The later ones hold back the background tasks
 * and run them by index, so that a build can finish after a newer request or a reset. A request
 * key then decides whether work is started and whether its result may still be shown.
 */
#include "Quorrel/viewer/browsers/FileTreeRow.h"
#include "Quorrel/viewer/browsers/FileTreeRowModel.h"
#include "Quorrel/viewer/browsers/FileTreeRowTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/MainQueue.h"
#include "platform/format/ByteCountFormatter.h"
#include "tests/platform/dispatch/HeldWork.h"

namespace quorrel {
namespace {

IndexNode rowsTestFile(std::string_view name, std::int64_t size, NodeKind kind = NodeKind::file) {
  return IndexNode(name, size, Timestamp(), kind, std::nullopt);
}

IndexNode rowsTestFolder(std::string_view name, std::initializer_list<IndexNode> children) {
  IndexNode folder(name, 0, Timestamp(), NodeKind::directory, std::nullopt);
  for (const IndexNode& child : children) {
    folder.addChild(child);
  }
  return folder;
}

std::vector<std::string> rowsTestPaths(const std::vector<FileTreeRow>& rows) {
  std::vector<std::string> paths;
  for (const FileTreeRow& row : rows) {
    paths.push_back(row.path);
  }
  return paths;
}

// Of the children m, c and x used with this filter, m is a match, c is context and x is neither,
// so one folder covers the three outcomes.
InvestigationPresentationState rowsTestFilter(InvestigationFilterMode mode) {
  InvestigationPresentationState filter;
  filter.isActive = true;
  filter.mode = mode;
  filter.matchedPaths = std::make_shared<const InvestigationPathSet>(InvestigationPathSet{"/p/m"});
  filter.contextPaths = std::make_shared<const InvestigationPathSet>(InvestigationPathSet{"/p/c"});
  filter.revision = 1;
  return filter;
}

TEST(FileTreeRowsTest, SortsBySizeThenNameIgnoringCaseThenBytes) {
  const IndexNode parent = rowsTestFolder(
      "p", {rowsTestFile("b", 5), rowsTestFile("B", 5), rowsTestFile("a", 5), rowsTestFile("big", 9)});
  const auto rows = makeFileTreeRows(parent, "/p", {}, {});
  // The three files of 5 bytes follow big. Ignoring case, a comes before both forms of b; B and b
  // are then equal and fall back to byte order, where the capital is smaller.
  EXPECT_EQ(rowsTestPaths(rows), (std::vector<std::string>{"/p/big", "/p/a", "/p/B", "/p/b"}));
  EXPECT_EQ(rows[0].sizeText, "9 bytes");
  // Long names that part only after their first sixteen bytes, or where one ends there.
  const IndexNode reports = rowsTestFolder(
      "r", {rowsTestFile("report-2024-jan-b", 5), rowsTestFile("Report-2024-jan-a", 5),
            rowsTestFile("report-2024-jan-", 5), rowsTestFile("report-2024-jan", 5),
            rowsTestFile("report-2024-jan-a", 5)});
  EXPECT_EQ(rowsTestPaths(makeFileTreeRows(reports, "/r", {}, {})),
            (std::vector<std::string>{"/r/report-2024-jan", "/r/report-2024-jan-", "/r/Report-2024-jan-a",
                                      "/r/report-2024-jan-a", "/r/report-2024-jan-b"}));
  EXPECT_TRUE(makeFileTreeRows(rowsTestFolder("e", {}), "/e", {}, {}).empty());
}

// A large folder is read, sorted and listed in pieces: the rows come out in the one order, each
// with its own node and size text, as the same order taken over the whole folder gives them.
TEST(FileTreeRowsTest, ALargeFolderListsInTheSameOrderAsASmallOne) {
  IndexNode parent("p", 0, Timestamp(), NodeKind::directory, std::nullopt);
  std::vector<std::pair<std::int64_t, std::string>> expected;
  for (int index = 0; index < 50'000; ++index) {
    // Mixed case, in no order, and a few sizes shared by many.
    const int number = (index * 7919) % 50'000;
    const std::string name = std::string(index % 3 == 0 ? "F" : "f") + "ile-" + std::to_string(number);
    // Every fifth file has its index as its size, while the other 40,000 share the sizes 0 to 3.
    // Most of the order therefore depends on the names.
    const std::int64_t size = index % 5 == 0 ? index : index % 4;
    parent.addChild(rowsTestFile(name, size));
    expected.emplace_back(size, "/p/" + name);
  }
  const auto lower = [](std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
  };
  // An independent, plain statement of the order: larger size first, then the lower-cased path,
  // then the bytes. Comparing paths instead of names changes nothing, since they all begin with
  // /p/.
  std::ranges::sort(expected, [&](const auto& left, const auto& right) {
    if (left.first != right.first) {
      return left.first > right.first;
    }
    const std::string leftForm = lower(left.second);
    const std::string rightForm = lower(right.second);
    return leftForm != rightForm ? leftForm < rightForm : left.second < right.second;
  });
  const auto rows = makeFileTreeRows(parent, "/p", {}, {});
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t index = 0; index < rows.size(); ++index) {
    ASSERT_EQ(rows[index].path, expected[index].second) << index;
    ASSERT_EQ(rows[index].node.size(), expected[index].first) << index;
    // Dropping the three characters of /p/ leaves the name, which shows that node and path were
    // moved together during sorting.
    ASSERT_EQ(rows[index].node.name(), rows[index].path.substr(3)) << index;
    ASSERT_EQ(rows[index].sizeText, formatFileByteCount(expected[index].first)) << index;
  }
}

TEST(FileTreeRowsTest, TheFilterDropsDimsOrKeepsContext) {
  const IndexNode parent = rowsTestFolder("p", {rowsTestFile("m", 3), rowsTestFile("c", 2), rowsTestFile("x", 1)});
  using P = InvestigationPresentationState::RowPresentation;
  struct Case {
    InvestigationFilterMode mode;
    std::vector<std::string> paths;
    std::vector<P> presentations;
  };
  // Excluding removes only the match m, so the context path c stays. Highlighting removes nothing:
  // it emphasizes both match and context and plays down x.
  const std::vector<Case> cases{
      {InvestigationFilterMode::includeMatches, {"/p/m", "/p/c"}, {P::standard, P::standard}},
      {InvestigationFilterMode::excludeMatches, {"/p/c", "/p/x"}, {P::standard, P::standard}},
      {InvestigationFilterMode::highlightOnly, {"/p/m", "/p/c", "/p/x"}, {P::emphasized, P::emphasized, P::deemphasized}},
  };
  for (const Case& c : cases) {
    const auto rows = makeFileTreeRows(parent, "/p", rowsTestFilter(c.mode), {});
    EXPECT_EQ(rowsTestPaths(rows), c.paths);
    std::vector<P> presentations;
    for (const FileTreeRow& row : rows) {
      presentations.push_back(row.presentation);
    }
    EXPECT_EQ(presentations, c.presentations);
  }
}

TEST(FileTreeRowsTest, MarksSystemManagedAndGroupedFolders) {
  const IndexNode top = rowsTestFolder(
      "/", {rowsTestFolder("usr", {rowsTestFile("f", 1)}), rowsTestFile("usrlocal", 1), rowsTestFolder("USR2", {}),
            rowsTestFolder("empty", {}), rowsTestFolder("full", {rowsTestFile("f", 1)})});
  // Both folders are listed as grouped, but only full has contents, so only full may carry the
  // mark.
  const InvestigationPathSet aggregated{"/empty", "/full"};
  std::map<std::string, std::pair<bool, bool>> marks;  // system, grouped
  for (const FileTreeRow& row : makeFileTreeRows(top, "/", {}, aggregated)) {
    marks[row.path] = {row.isSystemManagedPath, row.isAggregatedInVisualization};
  }
  EXPECT_EQ(marks["/usr"], std::pair(true, false)) << "child paths of / have one slash";
  EXPECT_EQ(marks["/usrlocal"], std::pair(false, false));
  EXPECT_EQ(marks["/empty"], std::pair(false, false)) << "an empty folder is not grouped";
  EXPECT_EQ(marks["/full"], std::pair(false, true));

  // A system location matches by whole path components and ignores case, so /usrlocal does not
  // count as /usr. It must stand at the start of the path, which rules out /home/usr, and .. is
  // resolved first: /x/../etc becomes /etc.
  for (const auto& [path, expected] : std::vector<std::pair<std::string, bool>>{
           {"/usr/local", true}, {"/USR", true}, {"/usrlocal", false}, {"/proc/1", true}, {"/home/usr", false},
           {"/x/../etc", true}}) {
    EXPECT_EQ(isSystemManagedPath(path), expected) << path;
  }
  const IndexNode usr = rowsTestFolder("usr", {rowsTestFile("bin", 1)});
  // The parent path ends in a slash here. The child path must still have a single one, and the
  // child inherits the mark of the location it lies in.
  EXPECT_TRUE(makeFileTreeRows(usr, "/usr/", {}, {}).front().isSystemManagedPath);
  EXPECT_EQ(makeFileTreeRows(usr, "/usr/", {}, {}).front().path, "/usr/bin");
}

TEST(FileTreeRowsTest, RowTexts) {
  // Titles are relative to the given folder. The folder itself falls back to its own last
  // component, since its relative path would be empty, and a path outside it is shown whole.
  EXPECT_EQ(fileTreeRowTitle("/a/b", "/a"), "b");
  EXPECT_EQ(fileTreeRowTitle("/a/b/c", "/a"), "b/c");
  EXPECT_EQ(fileTreeRowTitle("/a", "/a"), "a");
  EXPECT_EQ(fileTreeRowTitle("/usr", "/"), "usr");
  EXPECT_EQ(fileTreeRowTitle("/elsewhere/x", "/a"), "/elsewhere/x");
  EXPECT_EQ(fileTreeColumnTitle("/r", "/r", "Disk"), "Disk");
  EXPECT_EQ(fileTreeColumnTitle("/r/a", "/r", "Disk"), "a");

  // An empty list means the same folder, while no value means the path is not inside it. Repeated
  // slashes add no empty components.
  EXPECT_EQ(relativePathComponents("/a/b", "/a/b"), std::vector<std::string>{});
  EXPECT_EQ(relativePathComponents("/a/bc", "/a/b"), std::nullopt);
  EXPECT_EQ(relativePathComponents("/a/b//c///d", "/a/b"), (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(relativePathComponents("/x", "/"), std::vector<std::string>{"x"});

  // Runs of other characters turn into a single dash, and none is left at either end: My File.txt
  // gives My-File-txt and _x_ gives x. If nothing remains, as with three dots, the word item
  // stands in. Letters outside ASCII are kept.
  for (const auto& [path, identifier] : std::vector<std::pair<std::string, std::string>>{
           {"/p/My File.txt", "viewer.file-tree.row.My-File-txt"},
           {"/p/...", "viewer.file-tree.row.item"},
           {"/p/_x_", "viewer.file-tree.row.x"},
           {"/p/Café", "viewer.file-tree.row.Café"},
           {"/", "viewer.file-tree.row.item"}}) {
    EXPECT_EQ(fileTreeRowAccessibilityIdentifier(path), identifier) << path;
  }

  FileTreeRow row{"/usr", rowsTestFolder("usr", {}), "1 KB"};
  EXPECT_EQ(fileTreeRowHelpText(row), "/usr");
  row.isSystemManagedPath = true;
  row.isAggregatedInVisualization = true;
  row.presentation = InvestigationPresentationState::RowPresentation::deemphasized;
  // The help text explains the system and grouped marks but says nothing of the filter; the
  // accessibility label below adds that the row does not match.
  EXPECT_EQ(fileTreeRowHelpText(row),
            "/usr\n\nSystem: This is usually a system-managed location, so it is less likely to be useful for "
            "everyday cleanup.\n\nGrouped: This folder is shown as one tile because its contents are too small or "
            "numerous at the current scale. Open it to see them.");
  EXPECT_EQ(fileTreeRowAccessibilityLabel(row),
            "/usr, 1 KB, folder, system-managed location, grouped into one tile in the current visualization, does "
            "not match active filter");

  // What is spoken shows a name's controls as escapes, as what is drawn does.
  const FileTreeRow hostile{"/p/a\nb\x1B[2J", rowsTestFile("a\nb\x1B[2J", 1), "1 byte"};
  EXPECT_EQ(fileTreeRowAccessibilityLabel(hostile), "/p/a\\nb\\u{1B}[2J, 1 byte, file");
}

// Background tasks pile up in HeldWork until a test calls one by its index, which gives control
// over when each build ends. The work holders and nodes are declared before the model, which is
// made with them.
class FileTreeRowModelTest : public ::testing::Test {
 protected:
  // Only the version differs between keys, and the key names the fixture's parent even when the
  // request lists another node. That lets a test pair one key with different contents.
  FileTreeRowRequestKey key(std::uint64_t version) const { return {"/p", parent, 0, version, 0}; }
  FileTreeRowRequest request(const IndexNode& node) const { return {node, "/p", {}}; }

  IndexNode parent = rowsTestFolder("p", {rowsTestFile("a", 1)});
  IndexNode newer = rowsTestFolder("p", {rowsTestFile("b", 1)});
  HeldWork background;
  MainQueue queue;
  std::shared_ptr<FileTreeRowModel> model = FileTreeRowModel::make(background, queue);
};

TEST_F(FileTreeRowModelTest, AnOlderKeysResultIsNeverShownEvenWhenItEndsLast) {
  HeldWork main;
  const auto held = FileTreeRowModel::make(background, main);
  held->requestRows(key(1), request(parent));
  // Running this build before the second request means its result is already posted to the main
  // side. Stopping the build can no longer help; the result itself has to be turned away on
  // arrival.
  background.tasks[0]();  // built before the newer request stopped it
  held->requestRows(key(2), request(newer));
  background.tasks[1]();
  ASSERT_EQ(main.tasks.size(), 2u);
  // Delivery is reversed on purpose: the newer rows with /p/b are set first, and the late /p/a
  // result must not replace them.
  main.tasks[1]();
  main.tasks[0]();  // the older result arrives last
  EXPECT_EQ(rowsTestPaths(held->rows()), std::vector<std::string>{"/p/b"});

  model->requestRows(key(1), request(parent));
  model->reset();
  model->requestRows(key(3), request(newer));
  // Index 2 is the build this model started before the reset, since the two tasks already run keep
  // their places. The build for key 3 is left unrun, so rows appearing here could come only from
  // the dropped one.
  background.tasks[2]();
  queue.drain();
  EXPECT_TRUE(model->rows().empty()) << "a reset build is dropped";
}

TEST_F(FileTreeRowModelTest, AnUnchangedKeyStartsNothingUntilReset) {
  model->requestRows(key(1), request(parent));
  // The same key arrives with a different node, yet no second task starts: the key alone decides.
  // That is why the rows checked below show /p/a and not /p/b.
  model->requestRows(key(1), request(newer));
  EXPECT_EQ(background.tasks.size(), 1u);
  background.tasks[0]();
  queue.drain();
  model->reset();
  EXPECT_EQ(rowsTestPaths(model->rows()), std::vector<std::string>{"/p/a"}) << "reset keeps the rows";
  // The reset has made the model forget the key but not the rows, so the very same request now
  // starts a second build.
  model->requestRows(key(1), request(parent));
  EXPECT_EQ(background.tasks.size(), 2u);
}

}  // namespace
}  // namespace quorrel
