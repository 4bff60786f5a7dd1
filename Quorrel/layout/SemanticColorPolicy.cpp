/*
 * Turns one item's facts into a coloured, labelled bucket, and lists the same buckets for the
 * legend. descriptor picks a branch by mode, sends missing or unusable facts to unknownDescriptor,
 * sorts the rest with a threshold function such as ageRange, and hands the bucket to that mode's
 * descriptor function. Age, growth and Watch buckets come from constant tables indexed by enum
 * value, depth colours from a formula, and file kind and folder colours from FileKindPalette. Ramp
 * colours then follow the theme through SemanticRampTransform. legendDescriptors calls the same
 * descriptor functions, so a legend entry and an item in the same bucket share their id and
 * colour.
 */
#include "Quorrel/layout/SemanticColorPolicy.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "Quorrel/layout/CurrentCustomColorTheme.h"
#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/StableStringHash.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

// A fixed table row, or a temporary one built inside a descriptor function. Label and symbol are
// borrowed views, so the text behind them must live until describe has copied it into the
// descriptor.
struct Bucket {
  SemanticColorSwatch swatch;
  std::string_view label;
  std::string_view symbol;
  // Set on the rows that stand outside a ramp: a future date, unchanged size, no Watch activity
  // and the unknown bucket.
  bool neutral = false;
};

// Indexed by the numeric value of SemanticAgeRange, so the rows must keep the enum's order. From
// the today row on, the hue runs from 145 down to 18; the future row at 300 is not part of that
// arc.
constexpr std::array<Bucket, kSemanticAgeRangeCount> kAgeBuckets{{
    {{0.68, 0.12, 300, 1}, label(SemanticAgeRange::future), "clock.badge.exclamationmark", true},
    {{0.76, 0.16, 145, 1}, label(SemanticAgeRange::today), "clock.badge.checkmark", false},
    {{0.74, 0.15, 125, 1}, label(SemanticAgeRange::week), "clock", false},
    {{0.72, 0.14, 95, 1}, label(SemanticAgeRange::month), "calendar", false},
    {{0.69, 0.14, 70, 1}, label(SemanticAgeRange::sixMonths), "calendar", false},
    {{0.65, 0.15, 48, 1}, label(SemanticAgeRange::longTail), "calendar", false},
    {{0.61, 0.16, 30, 1}, label(SemanticAgeRange::nearingHorizon), "archivebox", false},
    {{0.56, 0.13, 18, 1}, label(SemanticAgeRange::beyondHorizon), "archivebox.fill", false},
}};

// Rows follow GrowthBucket's order. Decreases sit at hues 25 to 35 and increases at 175 to 205,
// and chroma grows with the size of the change on both sides.
constexpr std::array<Bucket, 7> kGrowthBuckets{{
    {{0.57, 0.20, 25, 1}, "Decreased by 1 GiB or more", "arrow.down.circle.fill", false},
    {{0.64, 0.17, 30, 1}, "Decreased by 1 MiB\u20131 GiB", "arrow.down", false},
    {{0.72, 0.11, 35, 1}, "Decreased by less than 1 MiB", "arrow.down.right", false},
    {{0.65, 0.01, 250, 1}, "Unchanged", "minus", true},
    {{0.74, 0.10, 175, 1}, "Increased by less than 1 MiB", "arrow.up.right", false},
    {{0.67, 0.16, 190, 1}, "Increased by 1 MiB\u20131 GiB", "arrow.up", false},
    {{0.59, 0.20, 205, 1}, "Increased by 1 GiB or more", "arrow.up.circle.fill", false},
}};

// The Watch ramp runs 365, 338, 310, 283, 255 about its pivot 310; a transform wraps 365 to 5.
constexpr std::array<Bucket, 6> kWatchBuckets{{
    {{0.72, 0.22, 365, 1.0}, "Activity in the last 10 seconds", "bolt.fill", false},
    {{0.70, 0.19, 338, 0.95}, "Activity in the last minute", "bolt", false},
    {{0.68, 0.15, 310, 0.88}, "Activity in the last 5 minutes", "wave.3.right", false},
    {{0.66, 0.11, 283, 0.78}, "Activity in the last 30 minutes", "clock", false},
    {{0.62, 0.06, 255, 0.66}, "Older Watch activity", "clock.arrow.circlepath", false},
    {{0.62, 0.01, 250, 0.58}, "No Watch activity observed", "minus", true},
}};

constexpr std::array<std::string_view, 7> kDepthLabels{"Root",    "Depth 1", "Depth 2", "Depth 3",
                                                       "Depth 4", "Depth 5", "Depth 6+"};

// Indexed by the numeric value of FileKindCategory, so a new or moved category needs the same
// change here.
constexpr std::array<std::string_view, kFileKindCategoryCount> kFileKindSymbols{
    "film", "photo", "waveform", "chevron.left.forwardslash.chevron.right", "doc", "archivebox", "app", "cpu",
    "shippingbox", "questionmark.square", "folder", "link"};

constexpr SemanticColorSwatch kUnknownSwatch{0.52, 0.01, 250, 0.58};
// Halfway between the end hues of the age arc: (145 + 18) / 2. Scaling about the middle widens or
// narrows the arc evenly on both sides.
constexpr double kAgePivot = 81.5;
// Middle of the depth ramp, whose hues run from 290 at the root to 200 at the deepest bucket.
constexpr double kDepthPivot = 245;
constexpr double kWatchPivot = 310;
// The chroma that the oldest age bucket reaches in the Pride theme.
constexpr double kPrideAgeChroma = 0.045;
constexpr std::int64_t kMiB = 1'048'576;
constexpr std::int64_t kGiB = 1'073'741'824;

template <typename E>
std::size_t indexOf(E value) {
  return static_cast<std::size_t>(value);
}

// Joins prefix and name into the bucket id, for example "growth.unchanged", and copies the texts
// into owned strings. The colour comes from the swatch argument and not from bucket.swatch, which
// lets callers pass a themed colour or leave the bucket's own swatch empty. The last field,
// isUnknown, starts false; unknownDescriptor sets it afterwards.
SemanticColorDescriptor describe(std::string_view prefix, std::string_view name, const Bucket& bucket,
                                 const SemanticColorSwatch& swatch) {
  return {std::string(prefix) + "." + std::string(name), swatch, std::string(bucket.label), std::string(bucket.symbol),
          bucket.neutral, false};
}

// Negative when the first argument is the earlier one; ageRange relies on that sign to recognise
// future dates.
double secondsBetween(Timestamp later, Timestamp earlier) {
  return std::chrono::duration<double>(later - earlier).count();
}

// Changes A to Z only and leaves other bytes alone, so UTF-8 sequences stay intact and the result
// does not depend on the locale.
std::string asciiLowercased(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

}  // namespace

// Serves the age and depth ramps. Growth, Watch and unknown colours go through applyThemeTransform
// instead, so the Forest exception does not reach them.
SemanticRampTransform SemanticColorPolicy::rampTransform(RampKind kind, ColorTheme theme) {
  const SemanticRampTransform transform = SemanticRampTransform::forTheme(theme);
  if (theme != ColorTheme::forest) {
    return transform;
  }
  // Forest keeps the age ramp's hues and the depth ramp's spread; only its chroma follows.
  return {kind == RampKind::age ? 0.0 : transform.hueRotationDegrees, 1, transform.chromaScale};
}

// The tests run from the youngest range up and each upper limit is exclusive: an age of exactly
// 86,400 seconds is already in the week range. The month range ends at 28 days. Only ages of 180
// days or more depend on the horizon.
SemanticAgeRange SemanticColorPolicy::ageRange(double age, Timestamp referenceDate,
                                               std::optional<Timestamp> ageHorizonDate) {
  if (age < 0) {
    return SemanticAgeRange::future;
  }
  if (age < 86'400) {
    return SemanticAgeRange::today;
  }
  if (age < 604'800) {
    return SemanticAgeRange::week;
  }
  if (age < 2'419'200) {
    return SemanticAgeRange::month;
  }
  if (age < kMinimumAgeHorizonSpan) {
    return SemanticAgeRange::sixMonths;
  }
  double horizon = kDefaultAgeHorizonSpan;
  // A horizon after the reference date is ignored and the 730-day default stays. An earlier one is
  // turned into a span and clamped, so a horizon 30 days back acts as 180 days.
  if (ageHorizonDate && *ageHorizonDate <= referenceDate) {
    horizon = std::clamp(secondsBetween(referenceDate, *ageHorizonDate), kMinimumAgeHorizonSpan, kMaximumAgeHorizonSpan);
  }
  // Splits the span between 180 days and the horizon in two. With the default horizon the midpoint
  // is 455 days: 400 days is longTail, 500 is nearingHorizon and 730 is beyondHorizon. With the
  // horizon at its 180-day minimum both halves are empty and everything that gets here is
  // beyondHorizon.
  const double midpoint = (horizon - kMinimumAgeHorizonSpan) * 0.5 + kMinimumAgeHorizonSpan;
  if (age < midpoint) {
    return SemanticAgeRange::longTail;
  }
  return age < horizon ? SemanticAgeRange::nearingHorizon : SemanticAgeRange::beyondHorizon;
}

// The limits mirror each other: exactly 1 MiB or 1 GiB in either direction belongs to the larger
// bucket. The tests run upwards from the most negative value and compare signed numbers directly,
// so even the lowest 64-bit value needs no negation that could overflow.
SemanticColorPolicy::GrowthBucket SemanticColorPolicy::growthBucket(std::int64_t d) {
  if (d <= -kGiB) {
    return GrowthBucket::largeDecrease;
  }
  if (d <= -kMiB) {
    return GrowthBucket::decrease;
  }
  if (d < 0) {
    return GrowthBucket::smallDecrease;
  }
  if (d == 0) {
    return GrowthBucket::unchanged;
  }
  if (d < kMiB) {
    return GrowthBucket::smallIncrease;
  }
  return d < kGiB ? GrowthBucket::increase : GrowthBucket::largeIncrease;
}

// Never returns WatchBucket::none; descriptor chooses that from the activity state before any time
// is compared. Upper limits are exclusive, so 60 seconds falls into lastFiveMinutes.
SemanticColorPolicy::WatchBucket SemanticColorPolicy::watchBucket(double s) {
  if (s < 10) {
    return WatchBucket::activeNow;  // also activity stamped after the reference date
  }
  if (s < 60) {
    return WatchBucket::lastMinute;
  }
  if (s < 300) {
    return WatchBucket::lastFiveMinutes;
  }
  return s < 1'800 ? WatchBucket::lastThirtyMinutes : WatchBucket::older;
}

SemanticColorDescriptor SemanticColorPolicy::descriptor(const SemanticColorFacts& facts, SemanticColorMode mode,
                                                        ColorTheme theme, Timestamp referenceDate,
                                                        std::optional<Timestamp> ageHorizonDate) {
  switch (mode) {
    case SemanticColorMode::fileKind:
      return fileKindDescriptor(facts.fileKindCategory, theme);
    case SemanticColorMode::topFolder:
      return topFolderDescriptor(facts.topFolder, theme);
    case SemanticColorMode::hierarchyDepth:
      // A negative depth is treated like a missing one, which also keeps a negative index away
      // from the depth tables.
      if (!facts.hierarchyDepth || *facts.hierarchyDepth < 0) {
        return unknownDescriptor("depth", theme);
      }
      // The limit is applied before the cast because the enum value becomes an array index: depth
      // 9 turns into 6, which is sixOrMore.
      return depthDescriptor(static_cast<DepthBucket>(std::min<std::int64_t>(*facts.hierarchyDepth, 6)), theme);
    case SemanticColorMode::modifiedAge: {
      const Timestamp cutoff{std::chrono::seconds(kAgeTimestampCutoffSeconds)};
      // The cutoff itself counts as unknown. A zero Unix timestamp therefore shows as unknown and
      // not as a very old file.
      if (!facts.modifiedAt || *facts.modifiedAt <= cutoff) {
        return unknownDescriptor("age", theme);
      }
      // The reference date is used twice: first to compute the file's age, then inside ageRange to
      // turn the horizon date into a span. Both must use the same instant for the comparison to
      // make sense.
      return ageDescriptor(ageRange(secondsBetween(referenceDate, *facts.modifiedAt), referenceDate, ageHorizonDate),
                           theme);
    }
    case SemanticColorMode::growthDelta:
      if (!facts.growthDeltaBytes) {
        return unknownDescriptor("growth", theme);
      }
      return growthDescriptor(growthBucket(*facts.growthDeltaBytes), theme);
    case SemanticColorMode::recentWatchActivity:
      switch (facts.watchActivity.state) {
        case SemanticWatchActivity::State::unknown:
          return unknownDescriptor("watch", theme);
        case SemanticWatchActivity::State::none:
          return watchDescriptor(WatchBucket::none, theme);
        case SemanticWatchActivity::State::recordedAt:
          // The activity date is read in this state only.
          return watchDescriptor(watchBucket(secondsBetween(referenceDate, facts.watchActivity.date)), theme);
      }
      break;
  }
  // Reached when the mode, or the Watch state, matches none of the cases above.
  return unknownDescriptor("kind", theme);
}

SemanticColorDescriptor SemanticColorPolicy::ageDescriptor(SemanticAgeRange range, ColorTheme theme) {
  const Bucket& bucket = kAgeBuckets[indexOf(range)];
  // The custom theme supplies its own colour for each age range, so the fixed ramp and its
  // transform are skipped and only the label, symbol and neutral flag come from the table.
  if (theme == ColorTheme::custom) {
    const OKLCh colour = currentCustomColorTheme().ageRangeColor(range);
    return describe("age", rawValue(range), bucket, {colour.l, colour.c, colour.h, 1});
  }
  // The future bucket gets no pivot: its hue is rotated with the theme but not pulled towards or
  // away from the middle of the age arc. It also stays out of the Pride fade below.
  const bool isFuture = range == SemanticAgeRange::future;
  SemanticColorSwatch swatch = SemanticRampTransform::apply(
      bucket.swatch, rampTransform(RampKind::age, theme), isFuture ? std::nullopt : std::optional(kAgePivot));
  if (theme == ColorTheme::pride && !isFuture) {
    // Pride's ramp fades toward a common muted chroma with age.
    const double w = (static_cast<double>(indexOf(range)) - 1) / 6;
    // The weight runs from 0 for today to 1 for beyondHorizon. Today keeps its transformed chroma,
    // the week range moves one sixth of the way, and the last range lands exactly on
    // kPrideAgeChroma. Mixing after the transform leaves hue and lightness as they were.
    swatch.chroma = kPrideAgeChroma * w + swatch.chroma * (1 - w);
  }
  return describe("age", rawValue(range), bucket, swatch);
}

SemanticColorDescriptor SemanticColorPolicy::depthDescriptor(DepthBucket depth, ColorTheme theme) {
  const std::size_t i = indexOf(depth);
  const auto step = static_cast<double>(i);
  // Each level is darker, stronger in chroma and 15 degrees lower in hue. The root gives lightness
  // 0.82, chroma 0.10 and hue 290; sixOrMore gives 0.49, 0.172 and 200.
  const SemanticColorSwatch base{0.82 - 0.055 * step, 0.1 + 0.012 * step, 245 + (3 - step) * 15, 1};
  // A named string is needed because the bucket only views it; it must outlive the describe call
  // below.
  const std::string symbol = i == 0 ? std::string("scope") : std::to_string(i) + ".circle";
  const Bucket bucket{base, kDepthLabels[i], symbol, false};
  return describe("depth", rawValue(depth), bucket,
                  SemanticRampTransform::apply(base, rampTransform(RampKind::depth, theme), kDepthPivot));
}

SemanticColorDescriptor SemanticColorPolicy::growthDescriptor(GrowthBucket growth, ColorTheme theme) {
  const Bucket& bucket = kGrowthBuckets[indexOf(growth)];
  // Without a pivot the hues rotate together and keep their distances, so the gap between decrease
  // and increase colours is the same in every theme.
  return describe("growth", rawValue(growth), bucket,
                  SemanticRampTransform::applyThemeTransform(bucket.swatch, theme, std::nullopt));
}

SemanticColorDescriptor SemanticColorPolicy::watchDescriptor(WatchBucket watch, ColorTheme theme) {
  const Bucket& bucket = kWatchBuckets[indexOf(watch)];
  // The grey bucket for no activity is not a point on the Watch arc, so its hue is rotated without
  // scaling.
  const std::optional<double> pivot = watch == WatchBucket::none ? std::nullopt : std::optional(kWatchPivot);
  return describe("watch", rawValue(watch), bucket, SemanticRampTransform::applyThemeTransform(bucket.swatch, theme, pivot));
}

SemanticColorDescriptor SemanticColorPolicy::fileKindDescriptor(std::optional<FileKindCategory> category,
                                                                ColorTheme theme) {
  if (!category) {
    return unknownDescriptor("kind", theme);
  }
  const OKLCh colour = FileKindPalette::oklch(*category, theme);
  // The empty swatch is never shown; the palette colour, which already depends on the theme, is
  // passed separately. The id uses the lower-cased display name, so renaming a category also
  // changes its id.
  const Bucket bucket{{}, displayName(*category), kFileKindSymbols[indexOf(*category)], false};
  return describe("kind", asciiLowercased(displayName(*category)), bucket, {colour.l, colour.c, colour.h, 1});
}

// Names that differ only in letter case share a slot. The name is not trimmed here, so callers
// trim first if outer spaces should not matter. The unsigned remainder keeps the slot between 0
// and 11.
std::int64_t SemanticColorPolicy::topFolderSlot(std::string_view name) {
  return static_cast<std::int64_t>(stableStringHash(lowercased(name)) % static_cast<std::uint64_t>(kTopFolderSlotCount));
}

// A missing name and one of whitespace alone both give the unknown folder bucket. Different
// folders can hash to the same slot; they then share id and colour, while each descriptor keeps
// its own folder name as label.
SemanticColorDescriptor SemanticColorPolicy::topFolderDescriptor(std::optional<std::string_view> name,
                                                                 ColorTheme theme) {
  const std::string_view trimmed = name ? trimmingWhitespaceAndNewlines(*name) : std::string_view{};
  if (trimmed.empty()) {
    return unknownDescriptor("folder", theme);
  }
  const std::int64_t slot = topFolderSlot(trimmed);
  const OKLCh colour = FileKindPalette::topFolderSlotColor(slot, theme);
  const Bucket bucket{{}, trimmed, "folder", false};
  return describe("folder.slot", std::to_string(slot), bucket, {colour.l, colour.c, colour.h, 1});
}

// The prefix keeps the ids of the modes apart, as in "depth.unknown" and "watch.unknown", while
// colour, label and symbol are the same for all of them.
SemanticColorDescriptor SemanticColorPolicy::unknownDescriptor(std::string_view prefix, ColorTheme theme) {
  const Bucket bucket{kUnknownSwatch, "Unknown", "questionmark", true};
  SemanticColorDescriptor unknown =
      describe(prefix, "unknown", bucket, SemanticRampTransform::applyThemeTransform(kUnknownSwatch, theme, std::nullopt));
  unknown.isUnknown = true;
  return unknown;
}

// Neither trims nor removes duplicates. A slot appears only once a name falls into it, so no group
// is empty, and the map returns the slots in ascending order.
std::map<std::int64_t, std::vector<std::string>> SemanticColorPolicy::topFolderSlotGroups(
    std::span<const std::string> names) {
  std::map<std::int64_t, std::vector<std::string>> groups;
  for (const std::string& name : names) {
    groups[topFolderSlot(name)].push_back(name);
  }
  return groups;
}

std::vector<SemanticColorDescriptor> SemanticColorPolicy::legendDescriptors(SemanticColorMode mode, ColorTheme theme,
                                                                            std::span<const std::string> topFolderNames) {
  std::vector<SemanticColorDescriptor> legend;
  std::string_view unknownPrefix;
  switch (mode) {
    case SemanticColorMode::fileKind:
      for (FileKindCategory category : allCases<FileKindCategory>()) {
        legend.push_back(fileKindDescriptor(category, theme));
      }
      unknownPrefix = "kind";
      break;
    case SemanticColorMode::topFolder: {
      // Trimming before insertion merges names that differ only in outer whitespace. Names that
      // differ in case stay separate here but meet again in one slot. Sorting makes the labels
      // independent of the input order.
      std::set<std::string> distinct;  // sorted by plain byte order, which is code-point order
      for (const std::string& name : topFolderNames) {
        if (const std::string_view trimmed = trimmingWhitespaceAndNewlines(name); !trimmed.empty()) {
          distinct.emplace(trimmed);
        }
      }
      const std::vector<std::string> sorted(distinct.begin(), distinct.end());
      for (const auto& [slot, group] : topFolderSlotGroups(sorted)) {
        // Any name of the group would give the same id and colour, since they depend on the slot
        // alone; front is valid because groups are never empty. The single-name label is then
        // replaced by the group's names.
        SemanticColorDescriptor entry = topFolderDescriptor(group.front(), theme);
        entry.label.clear();
        for (std::size_t index = 0; index < std::min<std::size_t>(group.size(), 3); ++index) {
          entry.label += (index == 0 ? "" : ", ") + group[index];
        }
        if (group.size() > 3) {
          // Five names A to E give "A, B, C (+2 more)".
          entry.label += " (+" + std::to_string(group.size() - 3) + " more)";
        }
        legend.push_back(std::move(entry));
      }
      unknownPrefix = "folder";
      break;
    }
    case SemanticColorMode::hierarchyDepth:
      for (DepthBucket bucket : allCases<DepthBucket>()) {
        legend.push_back(depthDescriptor(bucket, theme));
      }
      unknownPrefix = "depth";
      break;
    case SemanticColorMode::modifiedAge:
      for (SemanticAgeRange range : allCases<SemanticAgeRange>()) {
        legend.push_back(ageDescriptor(range, theme));
      }
      unknownPrefix = "age";
      break;
    case SemanticColorMode::growthDelta:
      for (GrowthBucket bucket : allCases<GrowthBucket>()) {
        legend.push_back(growthDescriptor(bucket, theme));
      }
      unknownPrefix = "growth";
      break;
    case SemanticColorMode::recentWatchActivity:
      for (WatchBucket bucket : allCases<WatchBucket>()) {
        legend.push_back(watchDescriptor(bucket, theme));
      }
      unknownPrefix = "watch";
      break;
  }
  // Added for every mode, so a top-folder legend without usable names still has this one entry.
  legend.push_back(unknownDescriptor(unknownPrefix, theme));
  return legend;
}

}  // namespace quorrel
