/*
 * Turns the model's file-kind state into texts and display states, and the user's gestures into
 * calls on the model's fileKinds() and navigation(). Apart from the folder path, the panel keeps
 * just the snapshot version and completion flag it last saw; the lists, totals and errors are read
 * from the model on each call. appear() records the state that modelDidChange() later compares
 * with, so a notice that alters neither value costs no request. The selection belongs to the model
 * and is shared with the file browser, so the selection methods first check whether it is one of
 * this list's rows.
 */
#include "Quorrel/viewer/content/FileKindStatsPanel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <utility>

#include "Quorrel/search/FileKindConstituentQuery.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/format/ByteCountFormatter.h"
#include "platform/fs/FilePath.h"
#include "platform/text/AccessibilityIdentifierToken.h"
#include "platform/text/LocalizedInteger.h"

namespace quorrel {
namespace {

// Only exactly 1 is singular: 0 gives "files".
std::string filesWord(std::int64_t count) { return count == 1 ? "file" : "files"; }

}  // namespace

FileKindStatsPanel::FileKindStatsPanel(ViewerViewModel& model, std::string parentPath)
    : model_(model), parentPath_(std::move(parentPath)) {}

// The switch has no default, so a compiler can warn about an enumerator left out. The final return
// covers a value outside the enum.
std::string_view FileKindStatsPanel::categoryIdentifier(FileKindCategory category) {
  switch (category) {
    case FileKindCategory::video: return "video";
    case FileKindCategory::photo: return "photo";
    case FileKindCategory::audio: return "audio";
    case FileKindCategory::code: return "code";
    case FileKindCategory::document: return "document";
    case FileKindCategory::archive: return "archive";
    case FileKindCategory::app: return "application";
    case FileKindCategory::aiModel: return "ai-model";
    case FileKindCategory::toolData: return "tool-data";
    case FileKindCategory::other: return "other";
    case FileKindCategory::directory: return "directory";
    case FileKindCategory::symlink: return "symlink";
  }
  return "other";
}

// Only the file name counts, so files of the same name in different folders share an identifier.
std::string FileKindStatsPanel::fileIdentifier(std::string_view path) {
  return accessibilityIdentifierToken(lastPathComponent(path));
}

std::string FileKindStatsPanel::byteText(std::int64_t bytes) { return formatFileByteCount(bytes); }

FileKindStatsPanel::RowTexts FileKindStatsPanel::rowTexts(const FileKindStatsRow& row, std::int64_t grandTotal) {
  // A total below 1 gives 0.0% and avoids dividing by zero. With 50 bytes of 200 the share is
  // 25.0%.
  const double share =
      grandTotal < 1 ? 0.0 : static_cast<double>(row.totalBytes) / static_cast<double>(grandTotal) * 100.0;
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.1f%%", share);
  RowTexts texts{byteText(row.totalBytes), percent, std::to_string(row.fileCount) + " " + filesWord(row.fileCount),
                 {}};
  texts.accessibilityLabel =
      std::string(displayName(row.category)) + ", " + texts.bytes + ", " + texts.percent + ", " + texts.count;
  return texts;
}

std::int64_t FileKindStatsPanel::grandTotal(const std::vector<FileKindStatsRow>& rows) {
  std::int64_t total = 0;
  for (const FileKindStatsRow& row : rows) {
    // On overflow the builtin stores a wrapped sum, so the total must be replaced. Adding can
    // overflow only when both numbers have the same sign, so the row's sign tells which limit was
    // passed: a total 10 below the maximum plus a row of 20 is held at the maximum.
    if (__builtin_add_overflow(total, row.totalBytes, &total)) {
      total = row.totalBytes > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
  }
  return total;
}

void FileKindStatsPanel::appear() {
  seenIndexVersion_ = *model_.snapshotIndexVersion;
  seenComplete_ = *model_.scanState == ViewerScanState::complete;
  model_.fileKinds().requestFileKindStats(parentPath_);
}

// Zooming to the folder already shown asks for nothing. The seen version and flag stay as they
// are, since they describe the model and not the folder.
void FileKindStatsPanel::setParentPath(std::string path) {
  if (path != parentPath_) {
    parentPath_ = std::move(path);
    model_.fileKinds().requestFileKindStats(parentPath_);
  }
}

void FileKindStatsPanel::modelDidChange() {
  const std::uint64_t version = *model_.snapshotIndexVersion;
  const bool complete = *model_.scanState == ViewerScanState::complete;
  // Scan states are reduced to complete or not, so a move between two unfinished states asks for
  // nothing, while entering or leaving `complete` does.
  if (version == seenIndexVersion_ && complete == seenComplete_) {
    return;
  }
  // Stored before the request, so a notice that arrives while it is being made finds nothing new
  // and does not ask again.
  seenIndexVersion_ = version;
  seenComplete_ = complete;
  model_.fileKinds().requestFileKindStats(parentPath_);
}

FileKindStatsPanel::SummaryState FileKindStatsPanel::summaryState() const {
  const auto& stats = *model_.fileKinds().fileKindStats;
  // Unset statistics mean there is no answer yet; a set but empty list is an answer, a folder with
  // no kinds to show.
  if (!stats) {
    return SummaryState::analyzing;
  }
  return stats->empty() ? SummaryState::empty : SummaryState::rows;
}

void FileKindStatsPanel::selectCategory(FileKindCategory category) {
  model_.fileKinds().selectFileKindCategory(category);
}

// Loaded rows win over both an error and a running load. If a later page fails, the rows stay,
// footerPaging() gives none and showsRetryLine() is true; the error body appears only when there
// is nothing to list.
FileKindStatsPanel::ConstituentBody FileKindStatsPanel::constituentBody() const {
  const bool hasRows = !model_.fileKinds().fileKindConstituentRows->empty();
  if (model_.fileKinds().fileKindConstituentError->has_value() && !hasRows) {
    return ConstituentBody::error;
  }
  if (hasRows) {
    return ConstituentBody::rows;
  }
  return *model_.fileKinds().fileKindConstituentIsLoading ? ConstituentBody::loading : ConstituentBody::noMatch;
}

// The order matters: an error hides the paging control even when more rows remain, leaving retry
// as the way on, and a running load hides "load more" so that the same page is not offered twice.
FileKindStatsPanel::FooterPaging FileKindStatsPanel::footerPaging() const {
  if (model_.fileKinds().fileKindConstituentError->has_value()) {
    return FooterPaging::none;
  }
  if (*model_.fileKinds().fileKindConstituentIsLoading) {
    return FooterPaging::loading;
  }
  return *model_.fileKinds().fileKindConstituentHasMore ? FooterPaging::loadMore : FooterPaging::none;
}

bool FileKindStatsPanel::showsRetryLine() const { return model_.fileKinds().fileKindConstituentError->has_value(); }

// True when paging has ended short of the total: 1000 rows loaded of 5000 matches with no more to
// fetch. While more can be loaded, the footer offers that instead.
bool FileKindStatsPanel::showsLimitNote() const {
  return !*model_.fileKinds().fileKindConstituentHasMore &&
         static_cast<std::int64_t>(model_.fileKinds().fileKindConstituentRows->size()) <
             *model_.fileKinds().fileKindConstituentTotalCount;
}

std::string FileKindStatsPanel::limitNote() {
  return "Showing the first " + localizedInteger(FileKindConstituentQuery::maximumWindow) +
         " files. Refine the current filter to investigate the remainder.";
}

std::string FileKindStatsPanel::summaryLine() const {
  const std::int64_t count = *model_.fileKinds().fileKindConstituentTotalCount;
  return localizedInteger(count) + " " + filesWord(count) + " \u00B7 " +
         byteText(*model_.fileKinds().fileKindConstituentTotalBytes);
}

std::string FileKindStatsPanel::noMatchCaption() const {
  std::string name(displayName(model_.fileKinds().selectedFileKindCategory->value_or(FileKindCategory::other)));
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return "No matching " + name + " files.";
}

void FileKindStatsPanel::chooseSort(FileKindConstituentSortChoice sort) {
  if (sort != *model_.fileKinds().fileKindConstituentSort) {
    model_.fileKinds().setFileKindConstituentSort(sort);
  }
}

// Reads the direction from the model at the moment of the call, so two flips in a row return to
// the start once the model has taken the first.
void FileKindStatsPanel::flipSortDirection() {
  model_.fileKinds().setFileKindConstituentSortDirection(*model_.fileKinds().fileKindConstituentSortDirection ==
                                                                 InvestigationSortDirection::ascending
                                                             ? InvestigationSortDirection::descending
                                                             : InvestigationSortDirection::ascending);
}

void FileKindStatsPanel::loadNextPage() { model_.fileKinds().loadMoreFileKindConstituents(); }

void FileKindStatsPanel::retryConstituents() { model_.fileKinds().retryFileKindConstituents(); }

// Searches the loaded rows only, by exact path. A matching file on a page not loaded yet counts as
// absent, so selectionScopeNotice() speaks up for it too.
bool FileKindStatsPanel::constituentListContainsPath(const std::string& path) const {
  return std::ranges::any_of(*model_.fileKinds().fileKindConstituentRows,
                             [&path](const InvestigationMatch& row) { return row.path == path; });
}

std::optional<std::string> FileKindStatsPanel::selectionScopeNotice() const {
  const std::optional<std::string>& selected = *model_.navigation().selectedNodePath;
  if (!selected || constituentListContainsPath(*selected)) {
    return std::nullopt;
  }
  return std::string(selectionScopeNoticeText);
}

void FileKindStatsPanel::listSelectionChanged(const std::optional<std::string>& path) {
  const std::optional<std::string> selected = *model_.navigation().selectedNodePath;
  if (path) {
    // A path the model has selected already is skipped, so a list that merely follows the model's
    // selection does not trigger another reveal.
    if (path != selected) {
      model_.navigation().revealInFileBrowser(*path, ViewerViewModel::SelectionHistoryPolicy::transient);
    }
  } else if (selected && constituentListContainsPath(*selected)) {
    // Reached only when the model's selection is one of these rows. A file selected elsewhere
    // stays selected when this list has no selection of its own.
    model_.navigation().setSelectedNodePath(std::nullopt);
  }
}

bool FileKindStatsPanel::openSelectedRow() {
  // A copy, not a reference: openRow() passes the string on to navigation, which may replace the
  // model's selection while the path is still in use.
  const std::optional<std::string> selected = *model_.navigation().selectedNodePath;
  if (!selected || !constituentListContainsPath(*selected)) {
    return false;
  }
  openRow(*selected);
  return true;
}

// Makes the same call as a selection change in the list, but with the committed history policy
// instead of the transient one.
void FileKindStatsPanel::openRow(const std::string& path) {
  model_.navigation().revealInFileBrowser(path, ViewerViewModel::SelectionHistoryPolicy::committed);
}

}  // namespace quorrel
