#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/query/records/InvestigationFilter.h"
#include "core/analysis/query/records/InvestigationSortDescriptor.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// A ready-made search: a common question about a disk (what changed lately, what is big, what
// is old and big, what sits in Downloads, which archives, videos or installers) as a filter with
// a fitting order. Fourteen are compiled in; the Search & Filter panel shows the featured ones
// as tiles and the rest in a menu, and applying one goes through the viewer like any filter.
struct InvestigationQuickFilter {
  enum class ID {
    last24Hours,
    last7Days,
    last30Days,
    largestFiles,
    largeFiles,
    veryLargeFiles,
    recentLargeFiles,
    oldLargeFiles,
    oldFiles,
    downloads,
    largeDownloads,
    archivesAndDiskImages,
    videos,
    installerPackages,
  };
  enum class Category { activity, space, cleanup, types };

  ID id = ID::last24Hours;
  Category category = Category::activity;
  std::string title;
  std::string detail;
  std::string symbolName;  // the icon's symbol name, mapped to a theme icon by the app
  bool isFeatured = false;
  InvestigationFilter filter;  // the query's include filter
  std::vector<InvestigationSortDescriptor> sort;

  // One entry per ID, in ID order; built once, on first use from any thread, never changed.
  static std::span<const InvestigationQuickFilter> catalog();
  // The entries shown as tiles, in catalogue order.
  static std::vector<InvestigationQuickFilter> featured();
  static std::optional<InvestigationQuickFilter> preset(ID id);
  // Files whose extension is one of `extensions` (split at "," and white space, kept as written).
  static InvestigationFilter fileTypeFilter(std::string_view extensions);

  friend bool operator==(const InvestigationQuickFilter&, const InvestigationQuickFilter&) = default;
};

template <>
struct RawValueNames<InvestigationQuickFilter::ID> {
  static constexpr std::array<std::string_view, 14> names{
      "last24Hours", "last7Days",      "last30Days", "largestFiles", "largeFiles",
      "veryLargeFiles", "recentLargeFiles", "oldLargeFiles", "oldFiles", "downloads",
      "largeDownloads", "archivesAndDiskImages", "videos", "installerPackages",
  };
};

template <>
struct RawValueNames<InvestigationQuickFilter::Category> {
  static constexpr std::array<std::string_view, 4> names{"activity", "space", "cleanup", "types"};
};

std::string_view title(InvestigationQuickFilter::Category category);

}  // namespace quorrel
