#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Quorrel/layout/FileKindCategory.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// One column of the heat map: a single file kind, or the kinds folded into "Other kinds" (in
// column order).
struct HeatmapColumnModel {
  struct OtherKinds {
    std::vector<FileKindCategory> categories;
    friend bool operator==(const OtherKinds&, const OtherKinds&) = default;
  };
  using Kind = std::variant<FileKindCategory, OtherKinds>;

  Kind kind;

  // "other-kinds" for the folded column, else the category's display name.
  std::string id() const;
  // True for the column of `category`, and for the folded column that holds it.
  bool includes(FileKindCategory category) const;
  // What the header says: "Other kinds", "Uncategorized" for `other`, else the display name.
  std::string title() const;

  friend bool operator==(const HeatmapColumnModel&, const HeatmapColumnModel&) = default;
};

// One row: a child folder, "Other" (the folders beyond the row limit) or "Files directly in this
// folder". `cells` holds the row's bytes per column.
struct HeatmapRowModel {
  static constexpr std::string_view otherTitle = "Other";
  static constexpr std::string_view directFilesTitle = "Files directly in this folder";

  std::string title;
  std::optional<std::string> path;  // a folder row's full path; none for the two summary rows
  std::vector<std::string> representedPaths;
  std::vector<std::int64_t> cells;
  std::int64_t sharedCoreStringUTF8Bytes = 0;  // the folder name's bytes, which the index holds

  const std::string& id() const { return path ? *path : title; }

  friend bool operator==(const HeatmapRowModel&, const HeatmapRowModel&) = default;
};

// One folder as a table of child folders by file kind, in bytes. Every row has one cell per
// column. Pure over immutable index nodes: any thread may build one.
struct HeatmapModel {
  std::vector<HeatmapRowModel> rows;
  std::vector<HeatmapColumnModel> columns;

  // The `maxRows` largest child folders (equal sizes by name), then "Other" for the rest, then the
  // folder's own files and links; the kinds by total bytes (equal totals by display name), the
  // ones past `maxColumns` − 1 folded into "Other kinds". A folder inside an application bundle
  // counts as one Application column; an ".app" folder below counts whole. Never fails: a node
  // without children gives an empty model; negative limits count as 0.
  static HeatmapModel build(const IndexNode& node, const std::string& path, std::int64_t maxRows,
                            std::int64_t maxColumns);

  // The column header's tooltip.
  static std::string columnHelp(const HeatmapColumnModel::Kind& kind);

  friend bool operator==(const HeatmapModel&, const HeatmapModel&) = default;
};

}  // namespace quorrel
