#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/SemanticAgeRange.h"
#include "Quorrel/layout/SemanticColorDescriptor.h"
#include "Quorrel/layout/SemanticColorFacts.h"
#include "Quorrel/preferences/SemanticColorMode.h"
#include "Quorrel/layout/SemanticRampTransform.h"
#include "platform/format/RawValueEnum.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Which ramp a theme transform is wanted for.
enum class RampKind { age, depth };

// Sorts one item into a bucket of a semantic colour mode from its facts, and gives the bucket's
// colour (the mode's fixed ramp following the theme), legend label and symbol; lists every bucket
// of a mode in legend order. Pure functions without state, safe on any thread.
class SemanticColorPolicy {
 public:
  SemanticColorPolicy() = delete;

  enum class DepthBucket { root, one, two, three, four, five, sixOrMore };
  enum class GrowthBucket { largeDecrease, decrease, smallDecrease, unchanged, smallIncrease, increase, largeIncrease };
  enum class WatchBucket { activeNow, lastMinute, lastFiveMinutes, lastThirtyMinutes, older, none };

  // A modification date at or before 1990-01-01 00:00:00 UTC counts as unknown.
  static constexpr std::int64_t kAgeTimestampCutoffSeconds = 631'152'000;
  static constexpr double kMinimumAgeHorizonSpan = 15'552'000;  // 180 days
  static constexpr double kMaximumAgeHorizonSpan = 630'720'000;  // 7,300 days
  static constexpr double kDefaultAgeHorizonSpan = 63'072'000;   // 730 days
  static constexpr std::int64_t kTopFolderSlotCount = 12;

  static SemanticColorDescriptor descriptor(const SemanticColorFacts& facts, SemanticColorMode mode, ColorTheme theme,
                                            Timestamp referenceDate, std::optional<Timestamp> ageHorizonDate);

  // The bucket of an age (reference date minus modification date, in seconds).
  static SemanticAgeRange ageRange(double ageSeconds, Timestamp referenceDate,
                                   std::optional<Timestamp> ageHorizonDate);
  static GrowthBucket growthBucket(std::int64_t deltaBytes);
  static WatchBucket watchBucket(double secondsSinceActivity);

  static SemanticColorDescriptor ageDescriptor(SemanticAgeRange range, ColorTheme theme);
  static SemanticColorDescriptor depthDescriptor(DepthBucket bucket, ColorTheme theme);
  static SemanticColorDescriptor growthDescriptor(GrowthBucket bucket, ColorTheme theme);
  static SemanticColorDescriptor watchDescriptor(WatchBucket bucket, ColorTheme theme);
  static SemanticColorDescriptor fileKindDescriptor(std::optional<FileKindCategory> category, ColorTheme theme);
  static SemanticColorDescriptor topFolderDescriptor(std::optional<std::string_view> name, ColorTheme theme);
  // The unknown bucket of the mode whose prefix is given ("kind", "folder", "depth", ...).
  static SemanticColorDescriptor unknownDescriptor(std::string_view prefix, ColorTheme theme);

  // Every bucket of a mode in legend order, the unknown bucket last. The top-folder mode lists one
  // bucket per slot that `topFolderNames` fill, labelled with its first three names.
  static std::vector<SemanticColorDescriptor> legendDescriptors(SemanticColorMode mode, ColorTheme theme,
                                                                std::span<const std::string> topFolderNames);

  static SemanticRampTransform rampTransform(RampKind kind, ColorTheme theme);

  // The top-folder slot of a name: its lower-cased form's stable hash modulo 12.
  static std::int64_t topFolderSlot(std::string_view name);
  // The names grouped by slot, each group in the given order.
  static std::map<std::int64_t, std::vector<std::string>> topFolderSlotGroups(std::span<const std::string> names);
};

template <>
struct RawValueNames<SemanticColorPolicy::DepthBucket> {
  static constexpr std::array<std::string_view, 7> names{"root", "one", "two", "three", "four", "five", "sixOrMore"};
};

template <>
struct RawValueNames<SemanticColorPolicy::GrowthBucket> {
  static constexpr std::array<std::string_view, 7> names{"largeDecrease", "decrease", "smallDecrease", "unchanged",
                                                         "smallIncrease", "increase", "largeIncrease"};
};

template <>
struct RawValueNames<SemanticColorPolicy::WatchBucket> {
  static constexpr std::array<std::string_view, 6> names{"activeNow", "lastMinute", "lastFiveMinutes",
                                                         "lastThirtyMinutes", "older", "none"};
};

}  // namespace quorrel
