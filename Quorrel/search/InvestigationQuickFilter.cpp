/*
 * Builds the ready-made searches and serves them as one shared list, as copies of the featured
 * ones, or singly by ID. Small helpers each wrap one condition in a filter, and the builder joins
 * them with `all`, so an item has to meet every condition of a preset. Both lookups go through
 * catalog(), whose first call builds the list. The builder and the helpers it uses must therefore
 * not call catalog() or a lookup themselves.
 */
#include "Quorrel/search/InvestigationQuickFilter.h"

#include <algorithm>

#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

using QuickID = InvestigationQuickFilter::ID;
using QuickCategory = InvestigationQuickFilter::Category;

// A flat 86,400 seconds, not a calendar day: "Last 24 Hours" does not start at midnight, and seven
// days come to 604,800.
constexpr double kQuickFilterDay = 86'400;
constexpr std::int64_t kQuickFilterMB = 1'000'000;
// The 64-bit type matters for the multiples: 10 * 1,000,000,000 bytes is past the 32-bit range.
constexpr std::int64_t kQuickFilterGB = 1'000'000'000;

InvestigationFilter quickPredicate(InvestigationPredicate::Payload payload) {
  return InvestigationFilter::matching({std::move(payload)});
}

// Names both kinds, so a preset built on it leaves out nodes of any other kind.
InvestigationFilter filesAndFolders() {
  return quickPredicate(InvestigationPredicate::NodeKinds{{NodeKind::file, NodeKind::directory}});
}
// Sets the lower bound and leaves the upper one open.
InvestigationFilter atLeastBytes(std::int64_t bytes) {
  return quickPredicate(InvestigationPredicate::Size{bytes, std::nullopt});
}
// The first ModifiedAge value is the least age and the second the greatest. Swapping them would
// turn "changed lately" into "long unchanged".
InvestigationFilter modifiedWithin(double seconds) {
  return quickPredicate(InvestigationPredicate::ModifiedAge{std::nullopt, seconds});
}
// The mirror of modifiedWithin(): 180 days give a least age of 15,552,000 seconds and no greatest
// age.
InvestigationFilter unchangedFor(double seconds) {
  return quickPredicate(InvestigationPredicate::ModifiedAge{seconds, std::nullopt});
}
// The slashes on both sides make this match a whole folder name at any depth. "/a/Downloads/b.zip"
// matches, while "/a/Downloads-old/b.zip" and a path that ends in "/Downloads" do not.
InvestigationFilter insideDownloads() {
  return quickPredicate(InvestigationPredicate::Text{InvestigationTextField::path, InvestigationTextMatch::contains,
                                                     "/Downloads/", false});
}

// Ties on the first field fall to the second and then to the path, so rows with equal size and
// date still get a settled order.
std::vector<InvestigationSortDescriptor> quickSort(InvestigationSortField first, InvestigationSortField second) {
  using Direction = InvestigationSortDirection;
  return {{first, Direction::descending}, {second, Direction::descending}, {InvestigationSortField::path, Direction::ascending}};
}

// Entries stand in the order of the ID enum, which the header promises to callers. A new preset
// needs its enumerator, its raw name and its entry here at the same position.
std::vector<InvestigationQuickFilter> buildQuickFilterCatalog() {
  using Field = InvestigationSortField;
  const auto recentFirst = quickSort(Field::modifiedAt, Field::sizeBytes);
  const auto largestFirst = quickSort(Field::sizeBytes, Field::modifiedAt);
  using F = InvestigationFilter;
  // Values follow the member order of InvestigationQuickFilter: id, category, title, detail,
  // symbol, featured flag, filter, sort. The limits in a detail text are written by hand and have
  // to be kept equal to those in its filter. For "Recent Large Items" these are 500,000,000 bytes
  // and 2,592,000 seconds.
  return {
      {QuickID::last24Hours, QuickCategory::activity, "Last 24 Hours", "Files and folders modified within one day",
       "clock", true, F::all({filesAndFolders(), modifiedWithin(kQuickFilterDay)}), recentFirst},
      {QuickID::last7Days, QuickCategory::activity, "Last 7 Days", "Files and folders modified within one week",
       "calendar", true, F::all({filesAndFolders(), modifiedWithin(7 * kQuickFilterDay)}), recentFirst},
      {QuickID::last30Days, QuickCategory::activity, "Last 30 Days", "Files and folders modified within 30 days",
       "calendar.badge.clock", true, F::all({filesAndFolders(), modifiedWithin(30 * kQuickFilterDay)}), recentFirst},
      {QuickID::largestFiles, QuickCategory::space, "Largest Items", "Files and folders, sorted largest first",
       "square.stack.3d.up.fill", true, filesAndFolders(), largestFirst},
      {QuickID::largeFiles, QuickCategory::space, "Large Items", "Files or folders using at least 1 GB",
       "folder.fill.badge.plus", false, F::all({filesAndFolders(), atLeastBytes(kQuickFilterGB)}), largestFirst},
      {QuickID::veryLargeFiles, QuickCategory::space, "Very Large Items", "Files or folders using at least 10 GB",
       "externaldrive.fill", false, F::all({filesAndFolders(), atLeastBytes(10 * kQuickFilterGB)}), largestFirst},
      {QuickID::recentLargeFiles, QuickCategory::space, "Recent Large Items",
       "Files or folders using 500 MB+ and modified within 30 days", "arrow.up.folder.fill", false,
       F::all({filesAndFolders(), atLeastBytes(500 * kQuickFilterMB), modifiedWithin(30 * kQuickFilterDay)}),
       largestFirst},
      {QuickID::oldLargeFiles, QuickCategory::cleanup, "Old Large Items",
       "Files or folders using 1 GB+ and unchanged for 180 days", "hourglass", true,
       F::all({filesAndFolders(), atLeastBytes(kQuickFilterGB), unchangedFor(180 * kQuickFilterDay)}), largestFirst},
      // Two years of 365 days.
      {QuickID::oldFiles, QuickCategory::cleanup, "Old Items", "Files and folders unchanged for at least two years",
       "calendar.badge.exclamationmark", false, F::all({filesAndFolders(), unchangedFor(730 * kQuickFilterDay)}),
       largestFirst},
      {QuickID::downloads, QuickCategory::cleanup, "Downloads", "Items inside a Downloads folder", "arrow.down.circle",
       true, F::all({insideDownloads(), filesAndFolders()}), largestFirst},
      {QuickID::largeDownloads, QuickCategory::cleanup, "Large Downloads", "Items in Downloads using at least 100 MB",
       "arrow.down.circle.fill", false,
       F::all({insideDownloads(), filesAndFolders(), atLeastBytes(100 * kQuickFilterMB)}), largestFirst},
      {QuickID::archivesAndDiskImages, QuickCategory::types, "Archives & Disk Images",
       "ZIP, 7z, RAR, tar, DMG, and ISO files", "archivebox.fill", false,
       InvestigationQuickFilter::fileTypeFilter("zip, 7z, rar, tar, gz, bz2, xz, dmg, iso"), largestFirst},
      {QuickID::videos, QuickCategory::types, "Videos", "Common movie and video formats", "film.fill", false,
       InvestigationQuickFilter::fileTypeFilter("mov, mp4, m4v, mkv, avi, webm, mpg, mpeg"), largestFirst},
      {QuickID::installerPackages, QuickCategory::types, "Installer Packages", "PKG, MPKG, and DMG installers",
       "shippingbox.fill", false, InvestigationQuickFilter::fileTypeFilter("pkg, mpkg, dmg"), largestFirst},
  };
}

}  // namespace

std::span<const InvestigationQuickFilter> InvestigationQuickFilter::catalog() {
  // A function-local static is built by the first caller while other threads wait, and it lasts
  // until the program ends, so the returned span stays valid between calls.
  static const std::vector<InvestigationQuickFilter> presets = buildQuickFilterCatalog();
  return presets;
}

// Returns copies, which the caller may keep or change without touching the catalogue.
std::vector<InvestigationQuickFilter> InvestigationQuickFilter::featured() {
  std::vector<InvestigationQuickFilter> tiles;
  std::ranges::copy_if(catalog(), std::back_inserter(tiles), &InvestigationQuickFilter::isFeatured);
  return tiles;
}

std::optional<InvestigationQuickFilter> InvestigationQuickFilter::preset(ID id) {
  const auto presets = catalog();
  // A linear search by the entry's own id, so it does not depend on the catalogue order. An ID
  // without an entry gives nothing.
  const auto found = std::ranges::find(presets, id, &InvestigationQuickFilter::id);
  return found == presets.end() ? std::nullopt : std::optional(*found);
}

// The file-kind condition keeps out folders whose names end in a listed extension, such as a
// folder called "old.zip".
InvestigationFilter InvestigationQuickFilter::fileTypeFilter(std::string_view extensions) {
  std::vector<std::string> pieces;
  for (std::string_view piece : splitAtWhitespaceAndNewlines(extensions, ",")) {
    // The pieces are views into `extensions`, so each is copied into a string that the filter can
    // own.
    pieces.emplace_back(piece);
  }
  return InvestigationFilter::all({quickPredicate(InvestigationPredicate::NodeKinds{{NodeKind::file}}),
                                   quickPredicate(InvestigationPredicate::FileExtensions{std::move(pieces)})});
}

std::string_view title(InvestigationQuickFilter::Category category) {
  static constexpr std::array<std::string_view, 4> titles{"Recent Activity", "Space Usage", "Cleanup Investigation",
                                                          "Common File Types"};
  // The enumerator's value is the index, so the titles must stay in enum order: `cleanup` is 2 and
  // gives "Cleanup Investigation". There is no range check, so a new category needs its title
  // here.
  return titles[static_cast<std::size_t>(category)];
}

}  // namespace quorrel
