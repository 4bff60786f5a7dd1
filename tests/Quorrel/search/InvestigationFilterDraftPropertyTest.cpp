/*
 * Makes random editor drafts from fixed seeds and checks that a filter made from a draft can be
 * turned back into a draft that makes the same filter. Drafts that give an error or no filter are
 * skipped, and a lower bound on the rest keeps the test from passing on nothing. The work is
 * repeated in two time zones with dates close to clock changes, because date bounds follow local
 * days.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "Quorrel/search/InvestigationFilterDraft.h"
#include "tests/Quorrel/search/SearchTestSupport.h"

namespace quorrel {
namespace {

// The distribution includes both ends, hence N - 1; an empty array is not allowed, as N - 1 would
// wrap round. The reference points into the given array, so a temporary one must be used within
// the same expression.
template <typename T, std::size_t N>
const T& pickFrom(std::mt19937_64& random, const std::array<T, N>& choices) {
  return choices[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// std::to_string writes six decimals, which for a size in MB means whole bytes.
std::string randomDecimalText(std::mt19937_64& random, double upTo) {
  return std::to_string(std::uniform_real_distribution<double>(0, upTo)(random));
}

// A draft as a user could type it, its dates within two days of `aroundUnixSeconds`.
InvestigationFilterDraft randomDraft(std::mt19937_64& random, std::int64_t aroundUnixSeconds) {
  // Beside plain words these pools hold blanks, padding, a combining accent, a no-break space,
  // lone dots, exponents and hexadecimal, where trimming and number reading are easiest to get
  // wrong.
  static constexpr std::array<const char*, 6> texts{"", "  ", "report", " a b ", "Cafe\xCC\x81", "x\xC2\xA0"};
  static constexpr std::array<const char*, 6> extensionTexts{"", "zip", ".mov, zip;psd  .TAR.GZ", "..gz", ".", "a b"};
  static constexpr std::array<const char*, 7> sizeTexts{"", "0", "1.5", "0.0000005", "1e3", "0x1p3", " 12.345678 "};
  static constexpr std::array<const char*, 6> ageTexts{"", "0", "0.5", "30", "1e-3", "365.25"};
  std::uniform_int_distribution<int> coin(0, 1);
  std::uniform_int_distribution<std::int64_t> nearby(-2 * 86'400, 2 * 86'400);
  const auto sometimesRandom = [&](const auto& pool, double upTo) {
    return coin(random) != 0 ? std::string(pickFrom(random, pool)) : randomDecimalText(random, upTo);
  };

  // The order of these draws decides what a seed produces: adding or moving one changes the drafts
  // that follow.
  InvestigationFilterDraft draft;
  draft.text = pickFrom(random, texts);
  draft.textField = pickFrom(random, allCases<InvestigationTextField>());
  draft.textMatch = pickFrom(random, allCases<InvestigationTextMatch>());
  draft.caseSensitive = coin(random) != 0;
  draft.kind = pickFrom(random, allCases<InvestigationFilterDraft::KindChoice>());
  draft.extensions = pickFrom(random, extensionTexts);
  draft.minimumSizeMB = sometimesRandom(sizeTexts, 1'000);
  draft.maximumSizeMB = sometimesRandom(sizeTexts, 100'000);
  draft.modifiedChoice = pickFrom(random, allCases<InvestigationFilterDraft::ModifiedChoice>());
  draft.minimumAgeDays = sometimesRandom(ageTexts, 10);
  draft.maximumAgeDays = sometimesRandom(ageTexts, 1'000);
  draft.usesEarliestModifiedDate = coin(random) != 0;
  draft.usesLatestModifiedDate = coin(random) != 0;
  draft.earliestModifiedDate = testing::atUnixSeconds(aroundUnixSeconds + nearby(random));
  // One day is added, so the latest date lies between one day before and three days after the
  // change. More ranges come out in order, while reversed ones still occur.
  draft.latestModifiedDate = testing::atUnixSeconds(aroundUnixSeconds + nearby(random) + 86'400);
  return draft;
}

// Whatever filter a draft makes, the draft rebuilt from it makes the same filter again, on days of
// 23 and 25 hours too.
TEST(InvestigationFilterDraftProperty, EveryFilterTheEditorMakesComesBackThroughItsDraft) {
  // The change times are Unix seconds. Berlin's 1774746000, for instance, is two hours after the
  // local midnight that starts its 23-hour day.
  struct Zone {
    const char* tz;
    std::array<std::int64_t, 2> daylightSavingChanges;  // 2026: spring and autumn
  };
  for (const Zone& zone : {Zone{"Europe/Berlin", {1774746000, 1792890000}},
                           Zone{"America/New_York", {1772953200, 1793512800}}}) {
    // Must be set before any draft is turned into a filter and stay set until the last one is, as
    // both directions work out local midnights.
    const testing::ScopedEnvironmentVariable pinned("TZ", zone.tz);
    for (const std::uint64_t seed : {1U, 2U, 3U}) {
      std::mt19937_64 random(seed);
      int rebuilt = 0;
      for (int round = 0; round < 400; ++round) {
        const InvestigationFilterDraft draft = randomDraft(random, zone.daylightSavingChanges[round % 2]);
        const auto made = draft.makeFilter();
        // The outer test catches an error such as a reversed range, the inner one a draft with no
        // conditions.
        if (!made || !*made) {
          continue;
        }
        const std::optional<InvestigationFilterDraft> again = InvestigationFilterDraft::fromFilter(**made);
        ASSERT_TRUE(again) << zone.tz << " seed " << seed << " round " << round << ": "
                           << (*made)->toJson().dump();
        const auto remade = again->makeFilter();
        ASSERT_TRUE(remade && *remade);
        // Filters are compared, not drafts, since different texts can mean the same: "0.0000005"
        // MB rounds to 1 byte, which comes back as "0.000001".
        ASSERT_EQ(**remade, **made) << zone.tz << " seed " << seed << " round " << round;
        ++rebuilt;
      }
      // More than a quarter of the 400 rounds must get this far for each seed.
      EXPECT_GT(rebuilt, 100) << zone.tz << " seed " << seed << ": too few drafts made a filter to prove much";
    }
  }
}

}  // namespace
}  // namespace quorrel
