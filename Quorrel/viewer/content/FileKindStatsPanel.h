#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/search/FileKindStats.h"
#include "Quorrel/viewer/model/FileKindConstituentChoices.h"
#include "Quorrel/viewer/model/ViewerScanState.h"

namespace quorrel {

class ViewerViewModel;

// What the File Kinds panel shows and asks of its window's model: the zoomed folder's kinds, and
// while a kind is chosen, the paged list of its files. The panel computes nothing; it asks for
// statistics when something it shows may have changed and turns the user's choices into calls.
class FileKindStatsPanel {
 public:
  static constexpr std::string_view selectionScopeNoticeText =
      "The selected item is not part of the current File Kind scope or filter.";

  FileKindStatsPanel(ViewerViewModel& model, std::string parentPath);

  // -- Texts --------------------------------------------------------------------------------

  // The category's part of accessibility identifiers ("application", "ai-model").
  static std::string_view categoryIdentifier(FileKindCategory category);
  // A file's part of accessibility identifiers: the identifier-safe form of its last path component.
  static std::string fileIdentifier(std::string_view path);
  static std::string byteText(std::int64_t bytes);

  struct RowTexts {
    std::string bytes;
    std::string percent;  // "25.0%"
    std::string count;    // "1 file", "1234 files"
    std::string accessibilityLabel;
  };
  static RowTexts rowTexts(const FileKindStatsRow& row, std::int64_t grandTotal);
  // The rows' bytes added up, held at the 64-bit limit.
  static std::int64_t grandTotal(const std::vector<FileKindStatsRow>& rows);

  // -- Statistics requests -----------------------------------------------------------------

  // The panel came on screen: asks for `parentPath`'s statistics.
  void appear();
  // The viewer zoomed elsewhere: asks for the new folder's statistics.
  void setParentPath(std::string path);
  // The model changed: asks again when a newer snapshot was adopted or a scan finished or started.
  void modelDidChange();
  const std::string& parentPath() const { return parentPath_; }

  // -- Summary -----------------------------------------------------------------------------

  enum class SummaryState { analyzing, empty, rows };
  SummaryState summaryState() const;
  void selectCategory(FileKindCategory category);

  // -- Constituent list --------------------------------------------------------------------

  enum class ConstituentBody { error, rows, loading, noMatch };
  ConstituentBody constituentBody() const;
  enum class FooterPaging { none, loading, loadMore };
  FooterPaging footerPaging() const;
  bool showsRetryLine() const;
  bool showsLimitNote() const;
  static std::string limitNote();
  // "1,234 files · 2.1 GB" for the whole matching set.
  std::string summaryLine() const;
  // "No matching ai model files."
  std::string noMatchCaption() const;

  // Choosing the current field does nothing.
  void chooseSort(FileKindConstituentSortChoice sort);
  void flipSortDirection();
  void loadNextPage();
  void retryConstituents();
  bool constituentListContainsPath(const std::string& path) const;
  std::optional<std::string> selectionScopeNotice() const;
  // The list's selection moved to `path` (none: cleared).
  void listSelectionChanged(const std::optional<std::string>& path);
  // The Return key: true when it opened the selected row.
  bool openSelectedRow();
  void openRow(const std::string& path);

 private:
  ViewerViewModel& model_;
  std::string parentPath_;
  std::uint64_t seenIndexVersion_ = 0;
  bool seenComplete_ = false;
};

}  // namespace quorrel
