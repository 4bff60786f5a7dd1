/*
 * Checks how a folder tree becomes a heatmap table, with one row per child folder, one column per
 * file kind and a byte total in each cell. Small trees are built by hand and passed to the build
 * call with a path, a row limit and a column limit. Rows and columns are ordered by total, largest
 * first, and what exceeds a limit is folded into a combined row or column, so no bytes drop out
 * while at least one column is allowed. The path matters as well as the tree, because it gives
 * rows their identity and shows whether the folder lies inside an application bundle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/viewer/model/HeatmapModel.h"

namespace quorrel {
namespace {

using Column = HeatmapColumnModel;

IndexNode heatFile(std::string_view name, std::int64_t size, NodeKind kind = NodeKind::file) {
  return IndexNode(name, size, Timestamp{}, kind, std::nullopt);
}

// Folders get a size of 0 of their own, so the bytes in a row come from the files beneath them.
IndexNode heatFolder(std::string_view name, std::vector<IndexNode> children = {}) {
  IndexNode folder(name, 0, Timestamp{}, NodeKind::directory, std::nullopt);
  for (IndexNode& child : children) {
    folder.addChild(std::move(child));
  }
  return folder;
}

std::vector<std::string> heatTitles(const HeatmapModel& model) {
  std::vector<std::string> titles;
  for (const HeatmapRowModel& row : model.rows) {
    titles.push_back(row.title);
  }
  return titles;
}

std::vector<std::string> heatColumnIDs(const HeatmapModel& model) {
  std::vector<std::string> ids;
  for (const Column& column : model.columns) {
    ids.push_back(column.id());
  }
  return ids;
}

TEST(HeatmapModelTest, FifteenFoldersKeepTwelveRowsThenOtherThenTheFolderOwnFiles) {
  std::vector<IndexNode> children;
  for (int index = 0; index < 15; ++index) {
    // Sizes fall from 1000 to 986 as the names rise, so d112, d113 and d114 are the smallest three
    // and must be the ones folded.
    children.push_back(heatFolder("d" + std::to_string(100 + index), {heatFile("a.mp4", 1000 - index)}));
  }
  children.push_back(heatFile("notes.txt", 5));
  children.push_back(heatFile("link", 1, NodeKind::symlink));
  const HeatmapModel model = HeatmapModel::build(heatFolder("top", std::move(children)), "/top", 12, 8);

  // Twelve folder rows, one folded row and one row for the folder's own files make 14: the limit
  // of 12 covers only the folder rows.
  ASSERT_EQ(model.rows.size(), 14U);
  EXPECT_EQ(model.rows[0].title, "d100");
  EXPECT_EQ(model.rows[0].path, "/top/d100");
  EXPECT_EQ(model.rows[0].sharedCoreStringUTF8Bytes, 4);
  const HeatmapRowModel& other = model.rows[12];
  EXPECT_EQ(other.title, "Other");
  EXPECT_EQ(other.id(), "Other");
  // The folded row stands for several folders, so it has no single path. Its title serves as its
  // identity, and the folders it covers are listed separately.
  EXPECT_FALSE(other.path.has_value());
  EXPECT_EQ(other.representedPaths, (std::vector<std::string>{"/top/d112", "/top/d113", "/top/d114"}));
  const HeatmapRowModel& files = model.rows[13];
  EXPECT_EQ(files.id(), "Files directly in this folder");
  // The link comes first although it was added last and is the smaller of the two, so these paths
  // follow name order, not size or insertion order.
  EXPECT_EQ(files.representedPaths, (std::vector<std::string>{"/top/link", "/top/notes.txt"}));
  // Columns go by total over the whole table: Video has 14,895 bytes, Document 5 and Symlink 1.
  EXPECT_EQ(heatColumnIDs(model), (std::vector<std::string>{"Video", "Document", "Symlink"}));
  EXPECT_EQ(other.cells, (std::vector<std::int64_t>{988 + 987 + 986, 0, 0}));
  EXPECT_EQ(files.cells, (std::vector<std::int64_t>{0, 5, 1}));
  // Cells are matched to columns by position, so each row needs a cell for each column, with 0
  // where it has no bytes of that kind.
  for (const HeatmapRowModel& row : model.rows) {
    EXPECT_EQ(row.cells.size(), model.columns.size());
  }

  std::vector<IndexNode> twelve;
  for (int index = 0; index < 12; ++index) {
    twelve.push_back(heatFolder("d" + std::to_string(index), {heatFile("a.mp3", 10)}));
  }
  // Exactly twelve folders fit the limit, and with no loose files either, neither extra row
  // appears.
  EXPECT_EQ(HeatmapModel::build(heatFolder("top", std::move(twelve)), "/top", 12, 8).rows.size(), 12U);
}

TEST(HeatmapModelTest, EqualSizesSortByNameBytesAndEqualKindTotalsByDisplayName) {
  const HeatmapModel model = HeatmapModel::build(
      heatFolder("top", {heatFolder("gamma", {heatFile("x.zip", 7)}), heatFolder("beta", {heatFile("x.mp3", 7)}),
                         heatFolder("Alpha", {heatFile("x.zip", 7)}), heatFolder("alpha", {heatFile("x.mp3", 7)}),
                         heatFolder("Zeta", {heatFile("x.zip", 7)})}),
      "/top", 12, 8);
  // All five folders hold 7 bytes, so the name decides. Comparison is by byte value, which puts
  // the capitals of Alpha and Zeta before every lowercase name.
  EXPECT_EQ(heatTitles(model), (std::vector<std::string>{"Alpha", "Zeta", "alpha", "beta", "gamma"}));
  // Archive 21 beats Audio 14; with equal totals "Archive" would still come first.
  EXPECT_EQ(heatColumnIDs(model), (std::vector<std::string>{"Archive", "Audio"}));
  const HeatmapModel tie = HeatmapModel::build(
      heatFolder("top", {heatFile("x.mp3", 3), heatFile("y.zip", 3), heatFile("empty.pdf", 0)}), "/top", 12, 8);
  EXPECT_EQ(heatColumnIDs(tie), (std::vector<std::string>{"Archive", "Audio", "Document"}))
      << "a kind seen only in empty files is still a column, after every kind with bytes";
}

TEST(HeatmapModelTest, KindsBeyondTheColumnLimitFoldIntoOtherKinds) {
  // Ten kinds, larger each: symlink 1 … video 10.
  const std::vector<IndexNode> files{heatFile("l", 1, NodeKind::symlink), heatFile("a.xyz", 2),
                                     heatFile("w.gguf", 3),  heatFile("Tool.app", 4),
                                     heatFile("z.zip", 5),   heatFile("d.pdf", 6),
                                     heatFile("c.cpp", 7),   heatFile("s.mp3", 8),
                                     heatFile("p.jpg", 9),   heatFile("v.mp4", 10)};
  const HeatmapModel model = HeatmapModel::build(heatFolder("top", files), "/top", 12, 8);
  // The limit includes the combined column: seven kinds keep their own, from video at 10 down to
  // application at 4, and the eighth column takes the remaining three.
  ASSERT_EQ(model.columns.size(), 8U);
  EXPECT_EQ(model.columns.back().id(), "other-kinds");
  const Column::Kind folded = Column::OtherKinds{{FileKindCategory::aiModel, FileKindCategory::other,
                                                  FileKindCategory::symlink}};
  EXPECT_EQ(model.columns.back().kind, folded);
  // The combined cell adds up its kinds, here AI model 3, other 2 and symlink 1, so the row total
  // is preserved.
  EXPECT_EQ(model.rows[0].cells.back(), 3 + 2 + 1);
  EXPECT_EQ(HeatmapModel::columnHelp(folded), "Other kinds — combines AI Model, Other, Symlink.");
  EXPECT_TRUE(model.columns.back().includes(FileKindCategory::symlink));
  EXPECT_FALSE(model.columns.back().includes(FileKindCategory::video));
  EXPECT_EQ(model.columns.back().title(), "Other kinds");
  // The category that the combined help text lists as Other is titled Uncategorized when it has
  // its own column, which keeps it apart from the Other kinds column.
  EXPECT_EQ(Column{FileKindCategory::other}.title(), "Uncategorized");
  EXPECT_EQ(HeatmapModel::columnHelp(FileKindCategory::other), "Uncategorized — files whose kind isn't recognized.");

  // Skipping the first two files leaves exactly eight kinds. They fit the limit, so nothing is
  // folded and the last column is an ordinary kind.
  const std::vector<IndexNode> eight(files.begin() + 2, files.end());
  EXPECT_EQ(HeatmapModel::build(heatFolder("top", eight), "/top", 12, 8).columns.size(), 8U);
  EXPECT_NE(HeatmapModel::build(heatFolder("top", eight), "/top", 12, 8).columns.back().id(), "other-kinds");
  // A column limit of 0 removes the columns but not the rows, whose cells are then empty. With a
  // limit of 1 the only column is the combined one.
  const HeatmapModel none = HeatmapModel::build(heatFolder("top", files), "/top", 12, 0);
  EXPECT_TRUE(none.columns.empty());
  EXPECT_TRUE(none.rows[0].cells.empty());
  EXPECT_EQ(HeatmapModel::build(heatFolder("top", files), "/top", 12, 1).columns.front().id(), "other-kinds");
  // Negative limits are accepted. The row that remains holds the folder's own files, which the row
  // limit does not govern.
  EXPECT_EQ(HeatmapModel::build(heatFolder("top", files), "/top", -3, -1).rows.size(), 1U);
}

TEST(HeatmapModelTest, ApplicationBundlesCountWhole) {
  // The uppercase extension shows that bundles are recognized regardless of case. The video nested
  // inside counts as Application, so no Video column appears.
  IndexNode bundle = heatFolder("Tools.APP", {heatFolder("Contents", {heatFile("big.mp4", 50)})});
  const HeatmapModel model =
      HeatmapModel::build(heatFolder("top", {heatFolder("Apps", {std::move(bundle)})}), "/top", 12, 8);
  EXPECT_EQ(heatColumnIDs(model), (std::vector<std::string>{"Application"}));
  EXPECT_EQ(model.rows[0].cells, (std::vector<std::int64_t>{50}));

  // Inside a bundle everything is Application, folded rows and own files alike.
  std::vector<IndexNode> inside;
  for (int index = 0; index < 13; ++index) {
    inside.push_back(heatFolder("r" + std::to_string(10 + index), {heatFile("x.mp4", 100 - index)}));
  }
  inside.push_back(heatFile("Info.plist", 4));
  // The tree starts at Contents, below the bundle itself, so only the path passed in reveals that
  // this is the inside of an application.
  const HeatmapModel app = HeatmapModel::build(heatFolder("Contents", std::move(inside)), "/Apps/Editor.app/Contents",
                                               12, 8);
  EXPECT_EQ(heatColumnIDs(app), (std::vector<std::string>{"Application"}));
  EXPECT_EQ(app.rows[0].cells, (std::vector<std::int64_t>{100}));
  // Thirteen folders against a limit of 12 fold just one, the smallest, with 100 - 12 = 88 bytes.
  // The own files follow in row 13.
  EXPECT_EQ(app.rows[12].cells, (std::vector<std::int64_t>{88}));
  EXPECT_EQ(app.rows[13].cells, (std::vector<std::int64_t>{4}));
}

TEST(HeatmapModelTest, ChildPathsAndEmptyInputs) {
  const IndexNode home = heatFolder("x", {heatFolder("name", {heatFile("a.mp3", 1)})});
  // Joining adds a slash only when the base does not end in one: the root gives /name, not //name,
  // and /Users/ and /Users lead to the same path.
  EXPECT_EQ(HeatmapModel::build(home, "/", 12, 8).rows[0].path, "/name");
  EXPECT_EQ(HeatmapModel::build(home, "/Users/", 12, 8).rows[0].path, "/Users/name");
  EXPECT_EQ(HeatmapModel::build(home, "/Users", 12, 8).rows[0].path, "/Users/name");
  // A file passed as the root and a folder without children both give an empty model, with neither
  // rows nor columns.
  EXPECT_EQ(HeatmapModel::build(heatFile("a.mp3", 5), "/a.mp3", 12, 8), HeatmapModel{});
  EXPECT_EQ(HeatmapModel::build(heatFolder("empty"), "/empty", 12, 8), HeatmapModel{});
  const HeatmapModel named = HeatmapModel::build(heatFolder("x", {heatFolder("Other", {heatFile("a", 1)})}), "/x", 12, 8);
  // The folded row uses the bare word Other as its identity, so a real folder of that name must be
  // identified by its path or the two would collide.
  EXPECT_EQ(named.rows[0].id(), "/x/Other") << "a folder named Other keeps its path as identity";
}

}  // namespace
}  // namespace quorrel
