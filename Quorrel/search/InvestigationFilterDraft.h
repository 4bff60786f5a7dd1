#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/search/InvestigationFilterDraftError.h"
#include "core/analysis/query/records/InvestigationFilter.h"
#include "platform/format/RawValueEnum.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The condition editor's form of one filter: every field as the user typed or picked it, numbers
// kept as text. makeFilter() validates the fields and builds the query filter; fromFilter() goes
// the other way for the filters the editor could itself have made. Only the calendar day of the
// two dates counts, in the time zone current when either runs.
struct InvestigationFilterDraft {
  enum class KindChoice { any, file, filesAndFolders, directory, symlink };
  enum class ModifiedChoice { any, age, date };

  std::string text;  // used trimmed
  InvestigationTextField textField = InvestigationTextField::name;
  InvestigationTextMatch textMatch = InvestigationTextMatch::contains;
  bool caseSensitive = false;
  KindChoice kind = KindChoice::any;
  std::string extensions;     // as typed: ".mov, zip;psd"
  std::string minimumSizeMB;  // megabytes of 1,000,000 bytes
  std::string maximumSizeMB;
  ModifiedChoice modifiedChoice = ModifiedChoice::any;
  std::string minimumAgeDays;  // at least this many days old
  std::string maximumAgeDays;  // at most this many days old
  bool usesEarliestModifiedDate = false;
  Timestamp earliestModifiedDate = currentTimestamp();
  bool usesLatestModifiedDate = false;
  Timestamp latestModifiedDate = earliestModifiedDate;

  // The filter of the draft's conditions (one predicate alone, several in an "all" group, in the
  // order text, kind, extensions, size, modified), nothing when it has none, or the first invalid
  // field's error.
  std::expected<std::optional<InvestigationFilter>, InvestigationFilterDraftError> makeFilter() const;

  // Whether the draft holds no condition (Apply is disabled). The age and date fields do not
  // count: they matter only through modifiedChoice.
  bool isEmpty() const;

  // The extensions typed, split at ",", ";" and white space, one leading "." removed from each,
  // case and order kept.
  std::vector<std::string> parsedExtensions() const;

  // The draft whose makeFilter() gives back exactly `filter`, or nothing when the editor cannot
  // show it (another shape, order or value than it would make).
  static std::optional<InvestigationFilterDraft> fromFilter(const InvestigationFilter& filter);

  // The bound readers of makeFilter(): a number in the C library's syntax (C locale, exponents
  // and hexadecimal accepted), nothing for blank text. Sizes are megabytes read into whole bytes,
  // ages days read into seconds. `label` names the field in the error.
  static std::expected<std::optional<std::int64_t>, InvestigationFilterDraftError> parseSizeBound(
      std::string_view text, std::string_view label);
  static std::expected<std::optional<double>, InvestigationFilterDraftError> parseAgeBound(std::string_view text,
                                                                                          std::string_view label);

  // The texts that read back, through the readers above, to exactly `bytes` or `seconds`
  // ("1.5" for 1,500,000 bytes, "30.0" for 2,592,000 seconds), or nothing when none does.
  static std::optional<std::string> sizeBoundText(std::int64_t bytes);
  static std::optional<std::string> ageBoundText(double seconds);

  friend bool operator==(const InvestigationFilterDraft&, const InvestigationFilterDraft&) = default;
};

template <>
struct RawValueNames<InvestigationFilterDraft::KindChoice> {
  static constexpr std::array<std::string_view, 5> names{"any", "file", "filesAndFolders", "directory", "symlink"};
};

template <>
struct RawValueNames<InvestigationFilterDraft::ModifiedChoice> {
  static constexpr std::array<std::string_view, 3> names{"any", "age", "date"};
};

// The kinds of the node-kind condition of a choice, in this order; none for `any`.
std::vector<NodeKind> nodeKinds(InvestigationFilterDraft::KindChoice kind);

// The editor's display titles and explanations of its choices.
std::string_view title(InvestigationFilterDraft::KindChoice kind);
std::string_view title(InvestigationFilterDraft::ModifiedChoice choice);
std::string_view detailText(InvestigationFilterDraft::ModifiedChoice choice);
std::string_view title(InvestigationTextField field);
std::string_view title(InvestigationTextMatch match);

}  // namespace quorrel
