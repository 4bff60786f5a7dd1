/*
 * Builds a table of bytes by subfolder and file kind for one folder. build gives the largest
 * subfolders a row each, folds the rest into one row and puts the folder's own files into another,
 * each row holding totals for all kinds. The sums over these rows choose and order the columns,
 * with surplus kinds folded into the last one. Cells belong to columns by position alone, so the
 * columns must be final before the first row is laid out.
 */
#include "Quorrel/viewer/model/HeatmapModel.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/LocalModelArtifactClassifier.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// Bytes per kind; a kind counts as present once any item of it was seen, even at 0 bytes.
struct HeatmapKindTotals {
  std::array<std::int64_t, kFileKindCategoryCount> bytes{};
  std::array<bool, kFileKindCategoryCount> present{};

  void add(FileKindCategory category, std::int64_t size) {
    const auto index = static_cast<std::size_t>(category);
    present[index] = true;
    // Sums stop at the limit instead of wrapping: INT64_MAX plus 1 stays INT64_MAX. An addition
    // can overflow only in the direction of `size`, so its sign picks the limit, which replaces
    // the wrapped value the builtin has stored.
    if (__builtin_add_overflow(bytes[index], size, &bytes[index])) {
      bytes[index] = size < 0 ? INT64_MIN : INT64_MAX;
    }
  }
  std::int64_t of(FileKindCategory category) const { return bytes[static_cast<std::size_t>(category)]; }
};

// A row before the columns are known, hence with totals for every kind. `path` is none for the
// rows of folded folders and direct files, which stand for several paths.
struct HeatmapRawRow {
  std::string title;
  std::optional<std::string> path;
  std::vector<std::string> representedPaths;
  std::int64_t sharedCoreStringUTF8Bytes = 0;
  HeatmapKindTotals totals;
};

// ASCII case is ignored, so "Viewer.APP" counts too. Only the name is lowered, so the suffix has
// to be written in lower case.
bool heatmapEndsWithApp(std::string_view name) {
  constexpr std::string_view suffix = ".app";
  return name.size() >= suffix.size() &&
         std::ranges::equal(name.substr(name.size() - suffix.size()), suffix,
                            [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b; });
}

// Whole subtrees by kind, walked depth first on an explicit stack of folders with one path
// buffer that each level extends. Whether the path so far may name a tool's storage folder rides
// along, so only such paths are searched for one (the words hold no "/": a path names one exactly
// when a name along it does).
HeatmapKindTotals heatmapSubtreeTotals(const std::vector<std::pair<IndexNodeView, std::string>>& entries,
                                       std::optional<FileKindCategory> forced) {
  HeatmapKindTotals totals;
  // With one kind for everything no walk is needed, since the size of a folder node already covers
  // what is below it.
  if (forced) {
    for (const auto& [node, path] : entries) {
      totals.add(*forced, node.size());
    }
    return totals;
  }
  struct Level {
    IndexNodeChildren::Iterator next;
    IndexNodeChildren::Iterator end;
    // The length of this folder's own path in the shared buffer, to which the buffer is cut back
    // before each child.
    std::size_t pathLength;
    bool mayNameToolStorage;
  };
  std::vector<Level> levels;
  std::string path;
  // Counts one item whose path is in `path`; a folder other than a bundle becomes a new level.
  const auto visit = [&](IndexNodeView node, bool mayNameToolStorage) {
    // Files and bundles add their size, but a folder that is opened does not: its children are
    // counted one by one, and adding both would count them twice.
    if (node.kind() != NodeKind::directory) {
      totals.add(FileKindPalette::category(node.name(), node.kind(), path, mayNameToolStorage), node.size());
    } else if (heatmapEndsWithApp(node.name())) {
      totals.add(FileKindCategory::app, node.size());
    } else {
      levels.push_back({node.children().begin(), node.children().end(), path.size(), mayNameToolStorage});
    }
  };
  for (const auto& [start, startPath] : entries) {
    path = startPath;
    // The start path is searched whole, as a folder above the entry may bear such a name. Further
    // down only the new name is looked at and the level's answer is inherited.
    visit(start, LocalModelArtifactClassifier::pieceMayNameToolStorage(startPath));
    while (!levels.empty()) {
      Level& level = levels.back();
      if (level.next == level.end) {
        levels.pop_back();
        continue;
      }
      // The iterator moves on before visit is called: visit may add a level and so move the
      // vector's storage, after which `level` must not be used.
      const IndexNodeView child = *level.next++;
      // Removes what the previous child and its descendants appended: from "/a/b/c/d" the buffer
      // goes back to "/a/b" before the next name is added.
      path.resize(level.pathLength);
      // A path of "/" already ends in a slash and gets no second one.
      if (path.empty() || path.back() != '/') {
        path += '/';
      }
      path += child.name();
      visit(child,
            level.mayNameToolStorage || LocalModelArtifactClassifier::pieceMayNameToolStorage(child.name()));
    }
  }
  return totals;
}

// Larger first; equal sizes by name in byte order.
bool heatmapDirectoryPrecedes(IndexNodeView first, IndexNodeView second) {
  if (first.size() != second.size()) {
    return first.size() > second.size();
  }
  return first.name() < second.name();
}

}  // namespace

std::string HeatmapColumnModel::id() const {
  // The folded column has one fixed id, whichever kinds it holds at the moment.
  if (std::holds_alternative<OtherKinds>(kind)) {
    return "other-kinds";
  }
  return std::string(displayName(std::get<FileKindCategory>(kind)));
}

bool HeatmapColumnModel::includes(FileKindCategory category) const {
  if (const auto* single = std::get_if<FileKindCategory>(&kind)) {
    return *single == category;
  }
  return std::ranges::find(std::get<OtherKinds>(kind).categories, category) !=
         std::get<OtherKinds>(kind).categories.end();
}

std::string HeatmapColumnModel::title() const {
  if (std::holds_alternative<OtherKinds>(kind)) {
    return "Other kinds";
  }
  const FileKindCategory category = std::get<FileKindCategory>(kind);
  // The kind called other is a single kind, so it gets a title that cannot be mistaken for the
  // folded column's.
  return category == FileKindCategory::other ? "Uncategorized" : std::string(displayName(category));
}

std::string HeatmapModel::columnHelp(const HeatmapColumnModel::Kind& kind) {
  if (const auto* folded = std::get_if<HeatmapColumnModel::OtherKinds>(&kind)) {
    std::string text = "Other kinds — combines ";
    for (std::size_t index = 0; index < folded->categories.size(); ++index) {
      text += (index == 0 ? "" : ", ");
      text += displayName(folded->categories[index]);
    }
    return text + ".";
  }
  const FileKindCategory category = std::get<FileKindCategory>(kind);
  if (category == FileKindCategory::other) {
    return "Uncategorized — files whose kind isn't recognized.";
  }
  return std::string(displayName(category));
}

HeatmapModel HeatmapModel::build(const IndexNode& node, const std::string& path, std::int64_t maxRows,
                                 std::int64_t maxColumns) {
  // Negative limits act as 0. With 0 rows all subfolders go into the folded row; with 0 columns
  // the rows are kept but have no cells.
  maxRows = std::max<std::int64_t>(maxRows, 0);
  maxColumns = std::max<std::int64_t>(maxColumns, 0);
  std::optional<FileKindCategory> forced;
  // When the folder itself is classed as an app, everything in it counts as app, whatever kind the
  // single files would have.
  if (FileKindPalette::categoryForBundlePath(node.name(), node.kind(), path) == FileKindCategory::app) {
    forced = FileKindCategory::app;
  }

  std::vector<IndexNodeView> directories;
  std::vector<IndexNodeView> files;  // the children come in name order already
  for (const IndexNodeView child : node.children()) {
    (child.kind() == NodeKind::directory ? directories : files).push_back(child);
  }
  std::ranges::stable_sort(files, {}, [](IndexNodeView file) { return file.name(); });
  std::ranges::stable_sort(directories, heatmapDirectoryPrecedes);

  std::vector<HeatmapRawRow> raw;
  // The limit covers only subfolders with a row of their own. With maxRows 10 and 14 subfolders
  // there are 10 such rows, one for the other 4, and one more if the folder has files.
  const auto ownRows = static_cast<std::size_t>(std::min<std::int64_t>(maxRows, std::ssize(directories)));
  for (std::size_t index = 0; index < ownRows; ++index) {
    const IndexNodeView child = directories[index];
    std::string childPath = appendPathComponent(path, child.name());
    HeatmapRawRow row{std::string(child.name()), childPath, {childPath},
                      static_cast<std::int64_t>(child.name().size()), {}};
    row.totals = heatmapSubtreeTotals({{child, std::move(childPath)}}, forced);
    raw.push_back(std::move(row));
  }
  if (directories.size() > ownRows) {
    std::vector<std::pair<IndexNodeView, std::string>> folded;
    HeatmapRawRow row{std::string(HeatmapRowModel::otherTitle), std::nullopt, {}, 0, {}};
    for (std::size_t index = ownRows; index < directories.size(); ++index) {
      std::string childPath = appendPathComponent(path, directories[index].name());
      row.representedPaths.push_back(childPath);
      folded.emplace_back(directories[index], std::move(childPath));
    }
    row.totals = heatmapSubtreeTotals(folded, forced);
    raw.push_back(std::move(row));
  }
  if (!files.empty()) {
    HeatmapRawRow row{std::string(HeatmapRowModel::directFilesTitle), std::nullopt, {}, 0, {}};
    for (const IndexNodeView file : files) {
      std::string filePath = appendPathComponent(path, file.name());
      row.totals.add(forced.value_or(FileKindPalette::category(file.name(), file.kind(), filePath)), file.size());
      row.representedPaths.push_back(std::move(filePath));
    }
    raw.push_back(std::move(row));
  }

  HeatmapKindTotals columnTotals;
  for (const HeatmapRawRow& row : raw) {
    for (std::size_t index = 0; index < kFileKindCategoryCount; ++index) {
      // A kind seen only in empty files passes as well and can get a column of zeros; a kind never
      // seen cannot.
      if (row.totals.present[index]) {
        columnTotals.add(static_cast<FileKindCategory>(index), row.totals.bytes[index]);
      }
    }
  }
  std::vector<FileKindCategory> candidates;
  for (std::size_t index = 0; index < kFileKindCategoryCount; ++index) {
    if (columnTotals.present[index]) {
      candidates.push_back(static_cast<FileKindCategory>(index));
    }
  }
  std::ranges::stable_sort(candidates, [&](FileKindCategory first, FileKindCategory second) {
    if (columnTotals.of(first) != columnTotals.of(second)) {
      // Largest total first, so the kinds folded away below are the smallest; equal totals go by
      // display name.
      return columnTotals.of(first) > columnTotals.of(second);
    }
    return displayName(first) < displayName(second);
  });

  HeatmapModel model;
  if (maxColumns >= 1) {
    // The folded column takes one of the allowed places: 9 kinds with maxColumns 6 give 5 single
    // columns and one that combines 4. With 6 kinds nothing is folded.
    const bool folds = std::ssize(candidates) > maxColumns;
    const auto single = static_cast<std::size_t>(folds ? maxColumns - 1 : std::ssize(candidates));
    for (std::size_t index = 0; index < single; ++index) {
      model.columns.push_back({candidates[index]});
    }
    if (folds) {
      model.columns.push_back({HeatmapColumnModel::OtherKinds{{candidates.begin() + static_cast<std::ptrdiff_t>(single),
                                                               candidates.end()}}});
    }
  }
  for (HeatmapRawRow& row : raw) {
    // Only the title and the paths are moved out of `row`; its totals are still read below.
    HeatmapRowModel laid{std::move(row.title), std::move(row.path), std::move(row.representedPaths), {},
                         row.sharedCoreStringUTF8Bytes};
    for (const HeatmapColumnModel& column : model.columns) {
      if (const auto* category = std::get_if<FileKindCategory>(&column.kind)) {
        laid.cells.push_back(row.totals.of(*category));
        continue;
      }
      // Used for its capped addition only: the slot of the kind other holds the sum of all the
      // folded kinds here.
      HeatmapKindTotals folded;
      for (FileKindCategory category : std::get<HeatmapColumnModel::OtherKinds>(column.kind).categories) {
        folded.add(FileKindCategory::other, row.totals.of(category));
      }
      laid.cells.push_back(folded.of(FileKindCategory::other));
    }
    model.rows.push_back(std::move(laid));
  }
  return model;
}

}  // namespace quorrel
