/*
 * Turns a stored query filter back into the text and choices of the condition editor, but only
 * when the editor could have made that filter itself. fromFilter() breaks the filter into single
 * predicates, lets the visitor route each to its fill function, and then runs makeFilter() on the
 * result and compares. The fill functions refuse values the editor cannot show; the comparison
 * also catches a wrong order. Bounds travel as text, and sizeBoundText() and ageBoundText() hand
 * out a text only after reading it back to the same number.
 */
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <set>

#include "Quorrel/search/InvestigationFilterDraft.h"
#include "Quorrel/search/LocalCalendarDay.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

using EditorDraft = InvestigationFilterDraft;
using DraftPredicate = InvestigationPredicate;

// The group of draft fields each predicate fills; a filter may fill each group once.
enum class DraftSlot { text, nodeKind, fileExtension, size, modified };

// A date range and an age range share one slot because the draft has a single modifiedChoice, so a
// filter holding both is refused.
DraftSlot draftSlotOf(DraftPredicate::PredicateType type) {
  switch (type) {
    case DraftPredicate::PredicateType::text:
      return DraftSlot::text;
    case DraftPredicate::PredicateType::nodeKind:
      return DraftSlot::nodeKind;
    case DraftPredicate::PredicateType::fileExtension:
      return DraftSlot::fileExtension;
    case DraftPredicate::PredicateType::size:
      return DraftSlot::size;
    case DraftPredicate::PredicateType::modifiedDate:
    case DraftPredicate::PredicateType::modifiedAge:
      return DraftSlot::modified;
  }
  return DraftSlot::modified;
}

// The predicates of a single predicate or of an "all" group of two or more single predicates.
std::optional<std::vector<DraftPredicate>> draftPredicatesOf(const InvestigationFilter& filter) {
  // A predicate standing alone needs no group, which is how makeFilter() builds a draft with one
  // condition.
  if (const auto* predicate = std::get_if<DraftPredicate>(&filter.payload)) {
    return std::vector<DraftPredicate>{*predicate};
  }
  const auto* group = std::get_if<InvestigationFilter::All>(&filter.payload);
  // A group of one is refused too: makeFilter() would return its member bare, and the result would
  // differ from the filter given.
  if (group == nullptr || group->filters.size() < 2) {
    return std::nullopt;
  }
  std::vector<DraftPredicate> predicates;
  for (const InvestigationFilter& member : group->filters) {
    const auto* predicate = std::get_if<DraftPredicate>(&member.payload);
    if (predicate == nullptr) {
      return std::nullopt;
    }
    predicates.push_back(*predicate);
  }
  return predicates;
}

Timestamp draftTimestampOf(double unixSeconds) {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(
      std::chrono::sys_time<std::chrono::duration<double>>(std::chrono::duration<double>(unixSeconds)));
}

// Each fill*: the predicate's values put into the draft, or false when the editor cannot show them.
bool fillDraftText(EditorDraft& draft, const DraftPredicate::Text& text) {
  // makeFilter() trims the text, so a value with white space at either end could not come back
  // unchanged, and an empty one would be no condition at all.
  if (text.value.empty() || trimmingWhitespaceAndNewlines(text.value) != text.value) {
    return false;
  }
  draft.text = text.value;
  draft.textField = text.field;
  draft.textMatch = text.match;
  draft.caseSensitive = text.caseSensitive;
  return true;
}

bool fillDraftKind(EditorDraft& draft, const DraftPredicate::NodeKinds& kinds) {
  // The kinds must match a choice's list in order as well as content. `any` is skipped because its
  // list is empty: an empty condition would match it and then vanish from the draft.
  for (EditorDraft::KindChoice choice : allCases<EditorDraft::KindChoice>()) {
    if (choice != EditorDraft::KindChoice::any && nodeKinds(choice) == kinds.kinds) {
      draft.kind = choice;
      return true;
    }
  }
  return false;
}

bool fillDraftExtensions(EditorDraft& draft, const DraftPredicate::FileExtensions& extensions) {
  if (extensions.extensions.empty()) {
    return false;
  }
  std::string shown;
  for (const std::string& extension : extensions.extensions) {
    const std::string_view bare = DraftPredicate::extensionWithoutDot(extension);
    // The extension must survive the editor's own splitting as one piece. One such as "tar gz" or
    // "a;b" would be read back as two.
    const bool onePiece = splitAtWhitespaceAndNewlines(extension, ",;") == std::vector<std::string_view>{extension};
    if (bare.empty() || bare.find('/') != std::string_view::npos || !onePiece) {
      return false;
    }
    // A stored leading dot shows doubled, so that reading it back removes only the added one.
    shown += shown.empty() ? "" : ", ";
    // For example, the extensions "mov" and ".zip" are shown as "mov, ..zip", which
    // parsedExtensions() reads back as "mov" and ".zip".
    shown += extension.starts_with('.') ? "." + extension : extension;
  }
  draft.extensions = std::move(shown);
  return true;
}

bool fillDraftSize(EditorDraft& draft, const DraftPredicate::Size& size) {
  const auto& [minimum, maximum] = size;
  // At least one bound is needed. An absent bound counts as 0 here only to pass the sign test;
  // equal bounds are accepted.
  if ((!minimum && !maximum) || minimum.value_or(0) < 0 || maximum.value_or(0) < 0 ||
      (minimum && maximum && *maximum < *minimum)) {
    return false;
  }
  // An empty text stands for an absent bound, while nothing means that the bound has no exact
  // text. The two must stay apart, since only the second refuses the filter.
  const std::optional<std::string> minimumText = minimum ? EditorDraft::sizeBoundText(*minimum) : std::string();
  const std::optional<std::string> maximumText = maximum ? EditorDraft::sizeBoundText(*maximum) : std::string();
  if (!minimumText || !maximumText) {
    return false;
  }
  draft.minimumSizeMB = *minimumText;
  draft.maximumSizeMB = *maximumText;
  return true;
}

// An absent bound passes; NaN, infinities and negative ages do not.
bool isShowableAgeBound(const std::optional<double>& bound) { return !bound || (std::isfinite(*bound) && *bound >= 0); }

bool fillDraftAge(EditorDraft& draft, const DraftPredicate::ModifiedAge& age) {
  const auto& [minimum, maximum] = age;
  if ((!minimum && !maximum) || !isShowableAgeBound(minimum) || !isShowableAgeBound(maximum) ||
      (minimum && maximum && !(*minimum <= *maximum))) {
    return false;
  }
  const std::optional<std::string> minimumText = minimum ? EditorDraft::ageBoundText(*minimum) : std::string();
  const std::optional<std::string> maximumText = maximum ? EditorDraft::ageBoundText(*maximum) : std::string();
  if (!minimumText || !maximumText) {
    return false;
  }
  // The draft is touched only after both texts exist. Setting modifiedChoice is what makes the age
  // fields count in makeFilter().
  draft.modifiedChoice = EditorDraft::ModifiedChoice::age;
  draft.minimumAgeDays = *minimumText;
  draft.maximumAgeDays = *maximumText;
  return true;
}

// Only day boundaries of the current time zone: the first instant of a day, and the last
// millisecond before the next one.
bool fillDraftDate(EditorDraft& draft, const DraftPredicate::ModifiedDate& date) {
  const auto& [earliest, latest] = date;
  const auto isFinite = [](const std::optional<double>& bound) { return !bound || std::isfinite(*bound); };
  if ((!earliest && !latest) || !isFinite(earliest) || !isFinite(latest) ||
      (earliest && latest && !(*earliest <= *latest))) {
    return false;
  }
  draft.modifiedChoice = EditorDraft::ModifiedChoice::date;
  if (earliest) {
    // The comparison is exact, so a bound even one second past midnight is refused: the draft
    // keeps only the day, and the time would be lost.
    if (startOfLocalDay(*earliest) != *earliest) {
      return false;
    }
    draft.usesEarliestModifiedDate = true;
    draft.earliestModifiedDate = draftTimestampOf(*earliest);
  }
  if (latest) {
    const std::optional<double> dayStart = startOfLocalDay(*latest);
    const std::optional<double> nextDay = dayStart ? startOfFollowingLocalDay(*dayStart) : std::nullopt;
    // The subtraction must give the very same double as the bound. In UTC, a day starting at 86400
    // has its next day at 172800, so the only latest bound accepted for it is 172799.999.
    if (!nextDay || *nextDay - 0.001 != *latest) {
      return false;
    }
    draft.usesLatestModifiedDate = true;
    // The start of the day is stored rather than the bound itself; either names the same calendar
    // day, which is all makeFilter() uses.
    draft.latestModifiedDate = draftTimestampOf(*dayStart);
  }
  return true;
}

// Visitor with one overload for each predicate payload. It holds a reference, so the fills write
// straight into the draft of fromFilter().
struct FillDraftFromPredicate {
  EditorDraft& draft;
  bool operator()(const DraftPredicate::Text& text) const { return fillDraftText(draft, text); }
  bool operator()(const DraftPredicate::NodeKinds& kinds) const { return fillDraftKind(draft, kinds); }
  bool operator()(const DraftPredicate::FileExtensions& extensions) const { return fillDraftExtensions(draft, extensions); }
  bool operator()(const DraftPredicate::Size& size) const { return fillDraftSize(draft, size); }
  bool operator()(const DraftPredicate::ModifiedDate& date) const { return fillDraftDate(draft, date); }
  bool operator()(const DraftPredicate::ModifiedAge& age) const { return fillDraftAge(draft, age); }
};

// The shortest text that reads back as exactly `value`: plain decimals with ".0" on whole values,
// exponent notation only for the very small and the very large.
std::string shortestDayText(double value) {
  constexpr double kPlainFrom = 0.0001;
  constexpr double kPlainUpTo = 9007199254740992.0;  // 2^53
  // Callers pass finite values that are not negative. Within this range the fixed form stays short
  // enough to read, and 512 characters hold it easily.
  const bool plain = value == 0 || (value >= kPlainFrom && value <= kPlainUpTo);
  std::array<char, 512> buffer{};
  const auto result = plain ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed)
                            : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), result.ptr);
  // A whole value comes out without a point, so 30 becomes "30.0"; a text such as "1e-05" already
  // has its exponent and is left alone.
  if (text.find_first_of(".e") == std::string::npos) {
    text += ".0";
  }
  return text;
}

}  // namespace

// A failed fill may leave the draft half written, which does no harm because the draft is local
// and dropped on every refusal.
std::optional<InvestigationFilterDraft> InvestigationFilterDraft::fromFilter(const InvestigationFilter& filter) {
  const std::optional<std::vector<DraftPredicate>> predicates = draftPredicatesOf(filter);
  if (!predicates) {
    return std::nullopt;
  }
  EditorDraft draft;
  std::set<DraftSlot> taken;
  for (const DraftPredicate& predicate : *predicates) {
    // The slot is claimed before the fill runs, so a second predicate of the same group is refused
    // instead of overwriting the first one's fields.
    if (!taken.insert(draftSlotOf(predicate.type())).second || !std::visit(FillDraftFromPredicate{draft}, predicate.payload)) {
      return std::nullopt;
    }
  }
  // The proof: the editor makes exactly this filter from the draft, in the same order.
  const auto rebuilt = draft.makeFilter();
  // Three outcomes refuse the filter: a draft that does not validate, a draft without conditions,
  // and a filter that differs, for instance one listing size before text.
  if (!rebuilt || !*rebuilt || !(**rebuilt == filter)) {
    return std::nullopt;
  }
  return draft;
}

std::optional<std::string> InvestigationFilterDraft::sizeBoundText(std::int64_t bytes) {
  if (bytes < 0) {
    return std::nullopt;
  }
  constexpr std::int64_t kBytesPerMegabyte = 1'000'000;
  std::string text = std::to_string(bytes / kBytesPerMegabyte);
  if (const std::int64_t rest = bytes % kBytesPerMegabyte; rest != 0) {
    std::string fraction = std::to_string(rest);
    // The remainder is padded to six digits before its trailing zeros go. For 50,000 bytes it is
    // "50000", padded to "050000" and cut to "05", giving "0.05"; without the padding the text
    // would say "0.5", ten times too much.
    fraction.insert(0, 6 - fraction.size(), '0');
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  const auto readBack = parseSizeBound(text, "Size");
  // The text is exact, but the reader may not return every very large count unchanged, so the
  // result is tested rather than assumed.
  if (!readBack || *readBack != bytes) {
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> InvestigationFilterDraft::ageBoundText(double seconds) {
  const double days = seconds / 86'400.0;
  constexpr double infinity = std::numeric_limits<double>::infinity();
  // Dividing by 86,400 rounds, and multiplying back may miss `seconds` by the last bit. The
  // quotient is tried first, then the doubles just below and above it. For 0 seconds the lower
  // neighbour is negative and is skipped.
  for (const double candidate : {days, std::nextafter(days, -infinity), std::nextafter(days, infinity)}) {
    if (!std::isfinite(candidate) || candidate < 0) {
      continue;
    }
    std::string text = shortestDayText(candidate);
    const auto readBack = parseAgeBound(text, "Age");
    if (readBack && *readBack && **readBack == seconds) {
      return text;
    }
  }
  return std::nullopt;
}

}  // namespace quorrel
