/*
 * Tests the editor draft that turns typed text and choices into an investigation filter and back.
 * Tables of cases run makeFilter over changed default drafts and compare the filter, the lack of
 * one, or the exact error message. fromFilter is tested the other way: it may accept only a filter
 * that makeFilter would build again in the same form, so accepted cases are rebuilt and compared.
 * Date cases depend on local midnight, so those tests pin the time zone first.
 */
#include "Quorrel/search/InvestigationFilterDraft.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <string>
#include <variant>

#include "Quorrel/search/InvestigationFilterMode.h"
#include "platform/json/JsonReader.h"
#include "tests/Quorrel/search/SearchTestSupport.h"

namespace quorrel {
namespace {

using FilterDraft = InvestigationFilterDraft;
using testing::ageFilter;
using testing::atUnixSeconds;
using testing::dateFilter;
using testing::extensionFilter;
using testing::kindFilter;
using testing::sizeFilter;
using testing::textFilter;

// Berlin's 23-hour day: 2026-03-29 runs from 23:00 UTC the day before to 22:00 UTC.
constexpr std::int64_t kBerlinShortDayStart = 1774738800;
// The end is exclusive and lies 82'800 seconds, or 23 hours, after the start. The last moment used
// for the day is this value less 0.001.
constexpr std::int64_t kBerlinShortDayEnd = 1774821600;

// Starts from a default draft, so a case states only the fields it changes.
FilterDraft draftWith(const std::function<void(FilterDraft&)>& change) {
  FilterDraft draft;
  change(draft);
  return draft;
}

// What makeFilter gives: a filter, no filter, or an error message.
using DraftOutcome = std::variant<InvestigationFilter, std::monostate, std::string>;

// Flattens the two layers of makeFilter, an error or an optional filter, into one value that can
// be compared. Of an error only the message is kept.
DraftOutcome draftOutcomeOf(const FilterDraft& draft) {
  const auto made = draft.makeFilter();
  if (!made) {
    return made.error().message;
  }
  if (!*made) {
    return std::monostate{};
  }
  return **made;
}

TEST(InvestigationFilterDraft, MakeFilterReadsEachFieldInItsFixedOrder) {
  const testing::ScopedEnvironmentVariable zone("TZ", "Europe/Berlin");
  struct Case {
    const char* name;
    std::function<void(FilterDraft&)> change;
    DraftOutcome expected;
  };
  const std::string negativeMB = "Minimum size must be a non-negative number of MB.";
  // One MB is 1'000'000 bytes, so "1.5" gives 1'500'000, "0x1p3" is 8 MB, and "0.0000005" is half
  // a byte, rounded up to 1. The product 2^63 is one past the largest size and is refused.
  // "9223372036854.774" comes out as 2^63 - 2048, the closest double to it. Extensions are split
  // at commas, semicolons and spaces, lose one leading dot and keep their case.
  const Case cases[] = {
      {"default draft", [](FilterDraft&) {}, std::monostate{}},
      {"blank text", [](FilterDraft& d) { d.text = " \t\n"; }, std::monostate{}},
      {"trimmed text", [](FilterDraft& d) { d.text = "  report  "; }, textFilter("report")},
      {"text options",
       [](FilterDraft& d) {
         // The three options change how the text is matched and end up in the same predicate as
         // the text.
         d.text = "a";
         d.textField = InvestigationTextField::path;
         d.textMatch = InvestigationTextMatch::endsWith;
         d.caseSensitive = true;
       },
       textFilter("a", InvestigationTextField::path, InvestigationTextMatch::endsWith, true)},
      {"files and folders", [](FilterDraft& d) { d.kind = FilterDraft::KindChoice::filesAndFolders; },
       kindFilter({NodeKind::file, NodeKind::directory})},
      {"symlinks", [](FilterDraft& d) { d.kind = FilterDraft::KindChoice::symlink; }, kindFilter({NodeKind::symlink})},
      {"extension list", [](FilterDraft& d) { d.extensions = ".mov, zip;psd  .TAR.GZ"; },
       extensionFilter({"mov", "zip", "psd", "TAR.GZ"})},
      {"two leading dots keep one", [](FilterDraft& d) { d.extensions = "..gz"; }, extensionFilter({".gz"})},
      {"a lone dot", [](FilterDraft& d) { d.extensions = " . "; }, std::monostate{}},
      {"1.5 MB", [](FilterDraft& d) { d.minimumSizeMB = "1.5"; }, sizeFilter(1'500'000, std::nullopt)},
      {"half a byte rounds up", [](FilterDraft& d) { d.minimumSizeMB = "0.0000005"; }, sizeFilter(1, std::nullopt)},
      {"exponent", [](FilterDraft& d) { d.minimumSizeMB = "1e3"; }, sizeFilter(1'000'000'000, std::nullopt)},
      {"hexadecimal", [](FilterDraft& d) { d.maximumSizeMB = "0x1p3"; }, sizeFilter(std::nullopt, 8'000'000)},
      {"negative zero", [](FilterDraft& d) { d.minimumSizeMB = "-0"; }, sizeFilter(0, std::nullopt)},
      {"equal sizes", [](FilterDraft& d) { d.minimumSizeMB = d.maximumSizeMB = "2"; }, sizeFilter(2'000'000, 2'000'000)},
      {"decimal comma", [](FilterDraft& d) { d.minimumSizeMB = "1,5"; }, negativeMB},
      {"negative", [](FilterDraft& d) { d.minimumSizeMB = "-1"; }, negativeMB},
      {"inf", [](FilterDraft& d) { d.minimumSizeMB = "inf"; }, negativeMB},
      {"nan", [](FilterDraft& d) { d.minimumSizeMB = "nan"; }, negativeMB},
      {"beyond doubles", [](FilterDraft& d) { d.minimumSizeMB = "1e400"; }, negativeMB},
      {"product of 2^63", [](FilterDraft& d) { d.minimumSizeMB = "9223372036854.775808"; }, "Minimum size is too large."},
      {"just below 2^63", [](FilterDraft& d) { d.maximumSizeMB = "9223372036854.774"; },
       sizeFilter(std::nullopt, 9'223'372'036'854'773'760)},
      {"minimum above maximum",
       [](FilterDraft& d) {
         d.minimumSizeMB = "2";
         d.maximumSizeMB = "1";
       },
       "Minimum size cannot exceed maximum size."},
      {"two bad sizes report the minimum",
       [](FilterDraft& d) {
         // The minimum is read first and the first error ends the work, so the bad maximum goes
         // unreported.
         d.minimumSizeMB = "x";
         d.maximumSizeMB = "y";
       },
       negativeMB},
      {"bad maximum", [](FilterDraft& d) { d.maximumSizeMB = "1e400"; }, "Maximum size must be a non-negative number of MB."},
      {"any time ignores junk ages",
       [](FilterDraft& d) {
         // The choice stays at its default, so the age texts are not even parsed; old junk in
         // hidden fields cannot block a filter.
         d.minimumAgeDays = "abc";
         d.maximumAgeDays = "-3";
       },
       std::monostate{}},
      {"minimum age",
       [](FilterDraft& d) {
         // 30 days * 86'400 seconds = 2'592'000; the filter holds ages in seconds.
         d.modifiedChoice = FilterDraft::ModifiedChoice::age;
         d.minimumAgeDays = "30";
       },
       ageFilter(2'592'000.0, std::nullopt)},
      {"no age bound", [](FilterDraft& d) { d.modifiedChoice = FilterDraft::ModifiedChoice::age; },
       "Enter at least one modified-age bound."},
      {"bad age",
       [](FilterDraft& d) {
         d.modifiedChoice = FilterDraft::ModifiedChoice::age;
         // "nan" is a form that number parsers commonly accept, so it needs a refusal of its own;
         // a NaN bound would also pass an ordinary minimum-above-maximum comparison.
         d.maximumAgeDays = "nan";
       },
       "Maximum age must be a non-negative number of days."},
      {"ages reversed",
       [](FilterDraft& d) {
         d.modifiedChoice = FilterDraft::ModifiedChoice::age;
         d.minimumAgeDays = "7";
         d.maximumAgeDays = "1";
       },
       "Minimum age cannot exceed maximum age."},
      {"no date switch", [](FilterDraft& d) { d.modifiedChoice = FilterDraft::ModifiedChoice::date; },
       "Enable at least one modified-date bound."},
      {"same-day range across a DST change",
       [](FilterDraft& d) {
         d.modifiedChoice = FilterDraft::ModifiedChoice::date;
         d.usesEarliestModifiedDate = d.usesLatestModifiedDate = true;
         // The earliest moment, 20 hours into the day, is later than the latest one at one minute,
         // yet the range is valid: both are widened to their local day before they are compared.
         // The result runs from midnight to the last millisecond of the 23-hour day.
         d.earliestModifiedDate = atUnixSeconds(kBerlinShortDayStart + 3600 * 20);
         d.latestModifiedDate = atUnixSeconds(kBerlinShortDayStart + 60);
       },
       dateFilter(kBerlinShortDayStart, kBerlinShortDayEnd - 0.001)},
      {"dates reversed",
       [](FilterDraft& d) {
         d.modifiedChoice = FilterDraft::ModifiedChoice::date;
         d.usesEarliestModifiedDate = d.usesLatestModifiedDate = true;
         // The end of the short day is already the next midnight, so the two dates fall on
         // different days and the range is truly reversed.
         d.earliestModifiedDate = atUnixSeconds(kBerlinShortDayEnd);
         d.latestModifiedDate = atUnixSeconds(kBerlinShortDayStart);
       },
       "The earliest date cannot be after the latest date."},
      {"text and size in order",
       [](FilterDraft& d) {
         // The size is set before the text, but the parts of the filter follow the fixed order of
         // the editor and not the order of typing.
         d.minimumSizeMB = "1";
         d.text = "a";
       },
       InvestigationFilter::all({textFilter("a"), sizeFilter(1'000'000, std::nullopt)})},
      {"size error after valid text",
       [](FilterDraft& d) {
         // One bad field fails the whole draft; no filter is made from the text and kind that are
         // valid.
         d.text = "a";
         d.kind = FilterDraft::KindChoice::file;
         d.minimumSizeMB = "-1";
       },
       negativeMB},
  };
  for (const Case& c : cases) {
    const FilterDraft draft = draftWith(c.change);
    EXPECT_EQ(draftOutcomeOf(draft), c.expected) << c.name;
    EXPECT_EQ(draftOutcomeOf(draft), draftOutcomeOf(draft)) << c.name << ": the draft is left as it was";
  }
}

TEST(InvestigationFilterDraft, IsEmptyLooksOnlyAtConditionsThatApply) {
  struct Case {
    const char* name;
    std::function<void(FilterDraft&)> change;
    bool empty;
  };
  // A condition counts once something is entered, even if makeFilter would refuse it: "junk" as a
  // size and an age choice without bounds are both not empty. Text made of blanks or extensions
  // made only of dots and separators count as nothing, and so do ages and date switches whose
  // choice is not selected.
  const Case cases[] = {
      {"default", [](FilterDraft&) {}, true},
      {"blank text", [](FilterDraft& d) { d.text = "  "; }, true},
      {"a lone dot", [](FilterDraft& d) { d.extensions = "., ;"; }, true},
      {"ages without the age choice", [](FilterDraft& d) { d.minimumAgeDays = "3"; }, true},
      {"date switches without the date choice", [](FilterDraft& d) { d.usesEarliestModifiedDate = true; }, true},
      {"text", [](FilterDraft& d) { d.text = "x"; }, false},
      {"kind", [](FilterDraft& d) { d.kind = FilterDraft::KindChoice::file; }, false},
      {"extension", [](FilterDraft& d) { d.extensions = "zip"; }, false},
      {"invalid size text still counts", [](FilterDraft& d) { d.maximumSizeMB = "junk"; }, false},
      {"age choice", [](FilterDraft& d) { d.modifiedChoice = FilterDraft::ModifiedChoice::age; }, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(draftWith(c.change).isEmpty(), c.empty) << c.name;
  }
}

TEST(InvestigationFilterDraft, ChoicesHaveTheirTitlesAndModesTheirJsonForm) {
  EXPECT_EQ(title(FilterDraft::KindChoice::filesAndFolders), "Files and folders");
  EXPECT_EQ(title(FilterDraft::ModifiedChoice::age), "Age range");
  EXPECT_EQ(detailText(FilterDraft::ModifiedChoice::age),
            "Relative to now: how many days ago an item was last modified, e.g. \"at least 30 days old.\"");
  EXPECT_EQ(title(InvestigationTextMatch::startsWith), "Starts with");
  EXPECT_EQ(title(InvestigationFilterMode::highlightOnly), "Highlight");
  // Goes through all the modes, so a new one is covered as soon as allCases lists it.
  for (InvestigationFilterMode mode : allCases<InvestigationFilterMode>()) {
    const nlohmann::json json = rawValue(mode);
    EXPECT_EQ(decodeJsonRawValue<InvestigationFilterMode>(json), mode);
  }
  // The title "Highlight" is for display; its lower-case form is not the JSON value and must not
  // be read as one.
  EXPECT_FALSE(decodeJsonRawValue<InvestigationFilterMode>(nlohmann::json("highlight")));
}

TEST(InvestigationFilterDraft, FromFilterAcceptsOnlyWhatTheEditorMakes) {
  const testing::ScopedEnvironmentVariable zone("TZ", "Europe/Berlin");
  // Uses options other than the plain ones, so a draft that dropped any of them would fail the
  // comparison after rebuilding.
  const InvestigationFilter text = textFilter("report", InvestigationTextField::path,
                                              InvestigationTextMatch::endsWith, true);
  const InvestigationFilter files = kindFilter({NodeKind::file});
  struct Case {
    const char* name;
    InvestigationFilter filter;
    bool accepted;
  };
  // A filter is refused when its meaning fits but its form does not: a group of one, kinds before
  // text, or directory before file, since makeFilter never builds these. 9'007'199'254'740'993 is
  // 2^53 + 1, which no double can hold, so no MB text leads back to it. On the 23-hour day,
  // midnight plus 24 hours is already one hour into the next day and so is no day's end.
  const Case cases[] = {
      {"one text predicate", text, true},
      {"all of one predicate", InvestigationFilter::all({text}), false},
      {"text with a leading space", textFilter(" report"), false},
      {"empty text", textFilter(""), false},
      {"text then kind", InvestigationFilter::all({text, files}), true},
      {"kind then text", InvestigationFilter::all({files, text}), false},
      {"two texts", InvestigationFilter::all({text, textFilter("b")}), false},
      {"any group", InvestigationFilter::any({text, files}), false},
      {"negation", InvestigationFilter::negating(text), false},
      {"group in a group", InvestigationFilter::all({text, InvestigationFilter::all({files, files})}), false},
      {"file, directory", kindFilter({NodeKind::file, NodeKind::directory}), true},
      {"directory, file", kindFilter({NodeKind::directory, NodeKind::file}), false},
      {"a kind twice", kindFilter({NodeKind::file, NodeKind::file}), false},
      {"no kinds", kindFilter({}), false},
      {"zip and .zip", extensionFilter({"zip", ".zip", "tar.gz"}), true},
      {"an extension with a slash", extensionFilter({"a/b"}), false},
      {"an extension with a space", extensionFilter({"a b"}), false},
      {"an extension with a no-break space", extensionFilter({"a\xC2\xA0" "b"}), false},
      {"a lone dot", extensionFilter({"."}), false},
      {"no extensions", extensionFilter({}), false},
      {"size 1.5 MB", sizeFilter(1'500'000, std::nullopt), true},
      {"size without a megabyte text", sizeFilter(9'007'199'254'740'993, std::nullopt), false},
      {"negative size", sizeFilter(-1, std::nullopt), false},
      {"sizes reversed", sizeFilter(2, 1), false},
      {"size without bounds", sizeFilter(std::nullopt, std::nullopt), false},
      {"age of 30 days", ageFilter(2'592'000.0, std::nullopt), true},
      {"infinite age", ageFilter(std::nullopt, std::numeric_limits<double>::infinity()), false},
      {"negative age", ageFilter(-1.0, std::nullopt), false},
      {"ages reversed", ageFilter(10.0, 5.0), false},
      {"local midnight", dateFilter(kBerlinShortDayStart, std::nullopt), true},
      {"local noon", dateFilter(kBerlinShortDayStart + 12 * 3600, std::nullopt), false},
      {"last millisecond of a 23-hour day", dateFilter(std::nullopt, kBerlinShortDayEnd - 0.001), true},
      {"24 hours after midnight on that day", dateFilter(std::nullopt, kBerlinShortDayStart + 86400 - 0.001), false},
      {"date and age together",
       InvestigationFilter::all({dateFilter(kBerlinShortDayStart, std::nullopt), ageFilter(1.0, std::nullopt)}),
       false},
  };
  for (const Case& c : cases) {
    const std::optional<FilterDraft> draft = FilterDraft::fromFilter(c.filter);
    EXPECT_EQ(draft.has_value(), c.accepted) << c.name;
    if (draft) {
      // Acceptance alone is not enough: the rebuilt filter must equal the given one, or opening
      // and saving it in the editor would change it.
      const auto remade = draft->makeFilter();
      ASSERT_TRUE(remade && *remade) << c.name;
      EXPECT_EQ(**remade, c.filter) << c.name;
    }
  }
}

TEST(InvestigationFilterDraft, FromFilterFillsTheFieldsTheEditorShows) {
  const testing::ScopedEnvironmentVariable zone("TZ", "Europe/Berlin");
  const auto text = FilterDraft::fromFilter(textFilter("report", InvestigationTextField::path,
                                                 InvestigationTextMatch::endsWith, true));
  ASSERT_TRUE(text);
  // Clears the text fields in a copy and compares the rest with a default draft, so a field filled
  // by mistake is caught without naming each one. The empty braces give the enums their zero
  // value, which has to remain the draft's default for this to hold.
  FilterDraft expected = *text;
  expected.text = {};
  expected.textField = {};
  expected.textMatch = {};
  expected.caseSensitive = false;
  FilterDraft defaults;
  // Copying the dates takes them out of the comparison; the test makes no claim about their values
  // when no date bound is set.
  defaults.earliestModifiedDate = text->earliestModifiedDate;
  defaults.latestModifiedDate = text->latestModifiedDate;
  EXPECT_EQ(expected, defaults) << "every other field keeps its default";
  EXPECT_EQ(text->text, "report");
  EXPECT_EQ(text->textMatch, InvestigationTextMatch::endsWith);

  // Reading the text drops one leading dot, so ".zip" has to be written with two to come back as
  // ".zip".
  EXPECT_EQ(FilterDraft::fromFilter(extensionFilter({"zip", ".zip", "tar.gz"}))->extensions, "zip, ..zip, tar.gz");
  const auto size = FilterDraft::fromFilter(sizeFilter(1'500'000, std::nullopt));
  EXPECT_EQ(size->minimumSizeMB, "1.5");
  EXPECT_EQ(size->maximumSizeMB, "");
  const auto age = FilterDraft::fromFilter(ageFilter(std::nullopt, 3600.0));
  EXPECT_EQ(age->modifiedChoice, FilterDraft::ModifiedChoice::age);
  // 3600 / 86'400 days, written with enough digits to give exactly 3600 seconds again.
  EXPECT_EQ(age->maximumAgeDays, "0.041666666666666664");

  const auto date = FilterDraft::fromFilter(dateFilter(kBerlinShortDayStart, kBerlinShortDayEnd - 0.001));
  ASSERT_TRUE(date);
  EXPECT_TRUE(date->usesEarliestModifiedDate && date->usesLatestModifiedDate);
  EXPECT_EQ(date->earliestModifiedDate, atUnixSeconds(kBerlinShortDayStart));
  // The filter ends at the last millisecond of the day, but the draft holds that day's midnight;
  // makeFilter widens it to the day's end again.
  EXPECT_EQ(date->latestModifiedDate, atUnixSeconds(kBerlinShortDayStart)) << "the start of the day shown";

  // Takes over from the Berlin setting while that one is still in scope. The bound is 23:00 UTC,
  // which is 19:00 in New York.
  const testing::ScopedEnvironmentVariable elsewhere("TZ", "America/New_York");
  EXPECT_FALSE(FilterDraft::fromFilter(dateFilter(kBerlinShortDayStart, std::nullopt)))
      << "Berlin's midnight is no day boundary in New York";
}

TEST(InvestigationFilterDraft, BoundTextsReadBackExactly) {
  struct SizeCase {
    std::int64_t bytes;
    std::optional<std::string> text;
  };
  // Whole numbers are written without a decimal part, so 5'000'000 bytes are "5". A size gets no
  // text when it is negative or when a double cannot carry it exactly, as with 2^53 + 1 and the
  // largest 64-bit value.
  for (const SizeCase& c : {SizeCase{5'000'000, "5"}, {1'500'000, "1.5"}, {1'000, "0.001"}, {1'234'567, "1.234567"},
                            {1, "0.000001"}, {0, "0"}, {-1, std::nullopt}, {9'007'199'254'740'993, std::nullopt},
                            {std::numeric_limits<std::int64_t>::max(), std::nullopt}}) {
    EXPECT_EQ(FilterDraft::sizeBoundText(c.bytes), c.text) << c.bytes;
  }
  struct AgeCase {
    double seconds;
    std::optional<std::string> text;
  };
  // Ages, unlike sizes, keep a decimal part, as in "30.0". Negative values and NaN get no text.
  for (const AgeCase& c : {AgeCase{2'592'000, "30.0"}, {604'800, "7.0"}, {43'200, "0.5"}, {3'600, "0.041666666666666664"},
                           {0, "0.0"}, {8'640'000'000, "100000.0"}, {-86'400, std::nullopt},
                           {std::nan(""), std::nullopt}}) {
    EXPECT_EQ(FilterDraft::ageBoundText(c.seconds), c.text) << c.seconds;
  }
  // Dividing by 86'400 and multiplying back can be off in the last bit, so very small and very
  // large ages are included.
  for (const double seconds : {1e-9, 0.001, 1.0, 1e300}) {
    const auto text = FilterDraft::ageBoundText(seconds);
    ASSERT_TRUE(text) << seconds;
    // Compares exactly and not within a tolerance, because fromFilter has to give back the
    // identical filter.
    EXPECT_EQ(FilterDraft::parseAgeBound(*text, "Age").value(), seconds) << *text;
  }
}

}  // namespace
}  // namespace quorrel
