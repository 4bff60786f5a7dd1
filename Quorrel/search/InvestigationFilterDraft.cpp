/*
 * Turns the filter form's raw text and choices into an investigation filter, or into a message
 * about the first entry that cannot be used. `makeFilter` collects one predicate for each part
 * filled in. Text, kind and extensions cannot fail, while size and modified time go through
 * helpers that parse and compare bounds. Blank bounds are kept apart from unreadable ones
 * throughout: blank sets no limit, unreadable is an error. The functions at the end map the form's
 * choices to node kinds and display texts.
 */
#include "Quorrel/search/InvestigationFilterDraft.h"

#include <fmt/format.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "Quorrel/search/LocalCalendarDay.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

using FilterDraftError = InvestigationFilterDraftError;

// 2^63: the first byte count a signed 64-bit bound cannot hold.
constexpr double kDraftFirstUnrepresentableBytes = 9223372036854775808.0;
// Decimal megabytes: 1.5 in the form means 1,500,000 bytes, not 1,572,864.
constexpr double kDraftBytesPerMegabyte = 1'000'000.0;
// Ages count fixed days of 24 hours, unlike the date bounds, which follow the local calendar.
constexpr double kDraftSecondsPerDay = 86'400.0;

// The whole text read as strtod reads it in the C locale, whatever the user's locale: "." is the
// decimal point and "1,5" does not read. Nothing when any character is left over.
std::optional<double> readDraftNumber(std::string_view text) {
  // Created on the first call and kept for the life of the process, so it is never freed.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  const std::string copy(text);  // strtod needs the terminating NUL
  char* end = nullptr;
  const double value = strtod_l(copy.c_str(), &end, cLocale);
  // Empty text needs its own test: strtod then stops at the start, which is also the end, and
  // would seem to have read everything. For "12x" it stops at the "x", so the text is refused.
  if (copy.empty() || end != copy.c_str() + copy.size()) {
    return std::nullopt;
  }
  return value;
}

// A non-negative finite number, or nothing for blank text; `failure` when it reads otherwise.
std::expected<std::optional<double>, FilterDraftError> readDraftBound(std::string_view text, const std::string& failure) {
  const std::string_view trimmed = trimmingWhitespaceAndNewlines(text);
  if (trimmed.empty()) {
    return std::nullopt;
  }
  const std::optional<double> value = readDraftNumber(trimmed);
  // strtod also accepts "inf" and "nan", and gives infinity for "1e999", so reading the whole text
  // is not enough.
  if (!value || !std::isfinite(*value) || *value < 0) {
    return std::unexpected(FilterDraftError{failure});
  }
  return *value;
}

double draftUnixSeconds(Timestamp date) { return std::chrono::duration<double>(date.time_since_epoch()).count(); }

// Three outcomes: an error, no predicate when both fields are blank, or a predicate with one or
// both bounds.
std::expected<std::optional<InvestigationPredicate>, FilterDraftError> sizePredicate(const InvestigationFilterDraft& draft) {
  const auto minimum = InvestigationFilterDraft::parseSizeBound(draft.minimumSizeMB, "Minimum size");
  if (!minimum) {
    return std::unexpected(minimum.error());
  }
  const auto maximum = InvestigationFilterDraft::parseSizeBound(draft.maximumSizeMB, "Maximum size");
  if (!maximum) {
    return std::unexpected(maximum.error());
  }
  // Compared in whole bytes after rounding. Equal bounds are allowed and ask for one exact size.
  if (*minimum && *maximum && **maximum < **minimum) {
    return std::unexpected(FilterDraftError{"Minimum size cannot exceed maximum size."});
  }
  if (!*minimum && !*maximum) {
    return std::nullopt;
  }
  return InvestigationPredicate{InvestigationPredicate::Size{*minimum, *maximum}};
}

std::expected<InvestigationPredicate, FilterDraftError> agePredicate(const InvestigationFilterDraft& draft) {
  const auto minimum = InvestigationFilterDraft::parseAgeBound(draft.minimumAgeDays, "Minimum age");
  if (!minimum) {
    return std::unexpected(minimum.error());
  }
  const auto maximum = InvestigationFilterDraft::parseAgeBound(draft.maximumAgeDays, "Maximum age");
  if (!maximum) {
    return std::unexpected(maximum.error());
  }
  // Blank bounds are an error here, unlike for size, because the user has already chosen to filter
  // by age.
  if (!*minimum && !*maximum) {
    return std::unexpected(FilterDraftError{"Enter at least one modified-age bound."});
  }
  if (*minimum && *maximum && !(**minimum <= **maximum)) {
    return std::unexpected(FilterDraftError{"Minimum age cannot exceed maximum age."});
  }
  return InvestigationPredicate{InvestigationPredicate::ModifiedAge{*minimum, *maximum}};
}

// The first instant of the earliest day; the latest day's last millisecond.
std::expected<InvestigationPredicate, FilterDraftError> datePredicate(const InvestigationFilterDraft& draft) {
  if (!draft.usesEarliestModifiedDate && !draft.usesLatestModifiedDate) {
    return std::unexpected(FilterDraftError{"Enable at least one modified-date bound."});
  }
  InvestigationPredicate::ModifiedDate range;
  if (draft.usesEarliestModifiedDate) {
    const double earliest = draftUnixSeconds(draft.earliestModifiedDate);
    // If no start of day can be worked out, the chosen instant itself serves as the bound.
    range.earliestUnixSeconds = startOfLocalDay(earliest).value_or(earliest);
  }
  if (draft.usesLatestModifiedDate) {
    const double latest = draftUnixSeconds(draft.latestModifiedDate);
    const std::optional<double> nextDay = startOfFollowingLocalDay(latest);
    // Measured back from the next day's start, since a local day may last 23 or 25 hours. If that
    // day starts at second 1000, the bound is 999.999, and a file changed exactly at 1000 falls
    // outside.
    range.latestUnixSeconds = nextDay ? *nextDay - 0.001 : latest;
  }
  // Checked after widening to whole days, so the same day picked for both bounds passes whatever
  // the times of day.
  if (range.earliestUnixSeconds && range.latestUnixSeconds &&
      !(*range.earliestUnixSeconds <= *range.latestUnixSeconds)) {
    return std::unexpected(FilterDraftError{"The earliest date cannot be after the latest date."});
  }
  return InvestigationPredicate{range};
}

std::expected<std::optional<InvestigationPredicate>, FilterDraftError> modifiedPredicate(
    const InvestigationFilterDraft& draft) {
  using Choice = InvestigationFilterDraft::ModifiedChoice;
  switch (draft.modifiedChoice) {
    case Choice::any:
      return std::nullopt;
    case Choice::age:
      return agePredicate(draft);
    case Choice::date:
      return datePredicate(draft);
  }
  // Reached only if the value is none of the enumerators.
  return std::nullopt;
}

}  // namespace

std::expected<std::optional<InvestigationFilter>, InvestigationFilterDraftError> InvestigationFilterDraft::makeFilter()
    const {
  std::vector<InvestigationFilter> predicates;
  const auto add = [&predicates](InvestigationPredicate predicate) {
    predicates.push_back(InvestigationFilter::matching(std::move(predicate)));
  };
  if (const std::string_view trimmed = trimmingWhitespaceAndNewlines(text); !trimmed.empty()) {
    add({InvestigationPredicate::Text{textField, textMatch, std::string(trimmed), caseSensitive}});
  }
  if (kind != KindChoice::any) {
    add({InvestigationPredicate::NodeKinds{nodeKinds(kind)}});
  }
  if (std::vector<std::string> extensionList = parsedExtensions(); !extensionList.empty()) {
    add({InvestigationPredicate::FileExtensions{std::move(extensionList)}});
  }
  // Both helpers have the same signature, so one loop serves them. Size comes first, so its
  // message wins when both are wrong. The outer level of the result tells an error, the inner one
  // whether there is a predicate to add.
  for (const auto& step : {sizePredicate, modifiedPredicate}) {
    auto predicate = step(*this);
    if (!predicate) {
      return std::unexpected(predicate.error());
    }
    if (*predicate) {
      add(std::move(**predicate));
    }
  }
  // No predicate means no filter at all, not a group with nothing in it.
  if (predicates.empty()) {
    return std::nullopt;
  }
  // A single predicate is returned as it is, without a group around it.
  if (predicates.size() == 1) {
    return std::move(predicates.front());
  }
  return InvestigationFilter::all(std::move(predicates));
}

// Nothing is parsed as a number here: "abc" as a size counts as filled in, and `makeFilter` then
// reports it. An empty draft is one for which `makeFilter` returns no filter and no error.
bool InvestigationFilterDraft::isEmpty() const {
  return trimmingWhitespaceAndNewlines(text).empty() && kind == KindChoice::any && parsedExtensions().empty() &&
         trimmingWhitespaceAndNewlines(minimumSizeMB).empty() &&
         trimmingWhitespaceAndNewlines(maximumSizeMB).empty() && modifiedChoice == ModifiedChoice::any;
}

std::vector<std::string> InvestigationFilterDraft::parsedExtensions() const {
  std::vector<std::string> parsed;
  for (std::string_view piece : splitAtWhitespaceAndNewlines(extensions, ",;")) {
    // One leading dot is dropped, so ".jpg" and "jpg" mean the same, and ".tar.gz" becomes
    // "tar.gz". A lone "." leaves nothing and is skipped. Case and duplicates stay as typed.
    if (piece.starts_with('.')) {
      piece.remove_prefix(1);
    }
    if (!piece.empty()) {
      parsed.emplace_back(piece);
    }
  }
  return parsed;
}

std::expected<std::optional<std::int64_t>, InvestigationFilterDraftError> InvestigationFilterDraft::parseSizeBound(
    std::string_view text, std::string_view label) {
  const auto megabytes = readDraftBound(text, fmt::format("{} must be a non-negative number of MB.", label));
  if (!megabytes) {
    return std::unexpected(megabytes.error());
  }
  if (!*megabytes) {
    return std::nullopt;
  }
  const double bytes = **megabytes * kDraftBytesPerMegabyte;
  // Tested before rounding, because llround gives no defined result for a value outside its range.
  // 9,223,372,036,855 MB is already too large.
  if (bytes >= kDraftFirstUnrepresentableBytes) {
    return std::unexpected(FilterDraftError{fmt::format("{} is too large.", label)});
  }
  return std::llround(bytes);  // halves away from zero
}

std::expected<std::optional<double>, InvestigationFilterDraftError> InvestigationFilterDraft::parseAgeBound(
    std::string_view text, std::string_view label) {
  const auto days = readDraftBound(text, fmt::format("{} must be a non-negative number of days.", label));
  // An error and a blank field both go back unchanged, since the parsed value has this function's
  // return type.
  if (!days || !*days) {
    return days;
  }
  // 30 days become 2,592,000 seconds; fractions work too, so 1.5 days are 129,600.
  return **days * kDraftSecondsPerDay;
}

// Symbolic links are in neither `file` nor `filesAndFolders`; they have a choice of their own.
// `makeFilter` adds no kind predicate for `any`, so it never uses the empty list.
std::vector<NodeKind> nodeKinds(InvestigationFilterDraft::KindChoice kind) {
  using Kind = InvestigationFilterDraft::KindChoice;
  switch (kind) {
    case Kind::any:
      return {};
    case Kind::file:
      return {NodeKind::file};
    case Kind::filesAndFolders:
      return {NodeKind::file, NodeKind::directory};
    case Kind::directory:
      return {NodeKind::directory};
    case Kind::symlink:
      return {NodeKind::symlink};
  }
  return {};
}

std::string_view title(InvestigationFilterDraft::KindChoice kind) {
  // Indexed by the enumerator's value, so the order must follow the enum. A new enumerator needs a
  // text here and a larger array, or the lookup reads past the end.
  static constexpr std::array<std::string_view, 5> titles{"Any item", "Files", "Files and folders", "Folders",
                                                          "Symlinks"};
  return titles[static_cast<std::size_t>(kind)];
}

std::string_view title(InvestigationFilterDraft::ModifiedChoice choice) {
  static constexpr std::array<std::string_view, 3> titles{"Any time", "Age range", "Date range"};
  return titles[static_cast<std::size_t>(choice)];
}

std::string_view detailText(InvestigationFilterDraft::ModifiedChoice choice) {
  // Has to keep the same order as the titles of this enum above, or a choice would be shown with
  // another one's explanation.
  static constexpr std::array<std::string_view, 3> details{
      "Don't filter by when items were last modified.",
      "Relative to now: how many days ago an item was last modified, e.g. \"at least 30 days old.\"",
      "Fixed calendar dates: only items last modified on or after/before a date you pick."};
  return details[static_cast<std::size_t>(choice)];
}

std::string_view title(InvestigationTextField field) {
  static constexpr std::array<std::string_view, 2> titles{"Name", "Path"};
  return titles[static_cast<std::size_t>(field)];
}

std::string_view title(InvestigationTextMatch match) {
  // The array's size is written out, so a string removed without lowering it leaves an empty title
  // instead of a compile error.
  static constexpr std::array<std::string_view, 4> titles{"Contains", "Equals", "Starts with", "Ends with"};
  return titles[static_cast<std::size_t>(match)];
}

}  // namespace quorrel
