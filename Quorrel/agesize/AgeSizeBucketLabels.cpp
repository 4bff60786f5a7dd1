/*
 * Turns the second and byte bounds of a bin into its label. The two bin functions choose the
 * wording (open-ended, ranged or below a limit) and leave the figures to the duration and byte
 * helpers, so the full and compact forms cut a bound alike.
 */
#include "Quorrel/agesize/AgeSizeBucketLabels.h"

#include <algorithm>
#include <string_view>

#include "platform/format/ByteCountFormatter.h"

namespace quorrel {
namespace {

constexpr std::int64_t kAgeLabelSecondsPerDay = 86'400;

std::string durationLabelOf(std::int64_t count, std::string_view unit) {
  return std::to_string(count) + std::string(unit);
}

}  // namespace

std::string ageDurationLabel(std::int64_t seconds) {
  if (seconds < kAgeLabelSecondsPerDay) {
    return "1d";
  }
  const std::int64_t days = seconds / kAgeLabelSecondsPerDay;
  // The largest unit is tried first: 364 days gives 364 / 30 = "12mo", and from 365 days on the
  // label reads "1y".
  if (seconds >= 365 * kAgeLabelSecondsPerDay) {
    return durationLabelOf(days / 365, "y");
  }
  if (seconds >= 30 * kAgeLabelSecondsPerDay) {
    return durationLabelOf(days / 30, "mo");
  }
  return durationLabelOf(days, "d");
}

std::string ageBinLabel(const FileAgeBinDefinition& bin, bool compact) {
  if (bin.containsFutureDates) {
    return "Future";
  }
  const std::string lower = ageDurationLabel(bin.lowerBoundSeconds.value_or(0));
  if (!bin.upperBoundSecondsExclusive) {
    return compact ? "≥" + lower : "At least " + lower + " old";
  }
  const std::string upper = ageDurationLabel(*bin.upperBoundSecondsExclusive);
  // A missing lower bound counts as 0, and such a bin is named by its upper bound alone: 0 to
  // 604,800 seconds reads "<7d".
  if (bin.lowerBoundSeconds.value_or(0) != 0) {
    return compact ? lower + "–" + upper : lower + " to " + upper + " old";
  }
  return compact ? "<" + upper : "Less than " + upper + " old";
}

std::string sizeBinLabel(const FileSizeBinDefinition& bin, bool compact) {
  const std::int64_t lower = std::max<std::int64_t>(bin.lowerBoundBytes, 0);
  if (!bin.upperBoundBytesExclusive) {
    return compact ? "≥" + ageSizeCompactByteText(lower) : "At least " + ageSizeByteText(lower);
  }
  const std::int64_t upper = std::max<std::int64_t>(*bin.upperBoundBytesExclusive, 0);
  if (bin.lowerBoundBytes != 0) {
    return compact ? ageSizeCompactByteText(lower) + "–" + ageSizeCompactByteText(upper)
                   : ageSizeByteText(lower) + " to less than " + ageSizeByteText(upper);
  }
  // From 0 up to but not including 1 byte leaves a single size, so the bin is named as a size and
  // not as a limit.
  if (*bin.upperBoundBytesExclusive == 1) {
    return ageSizeByteText(0);  // the empty files: the byte formatter's one zero
  }
  return "<" + ageSizeCompactByteText(upper);
}

std::string ageSizeByteText(std::int64_t bytes) { return formatFileByteCount(std::max<std::int64_t>(bytes, 0)); }

std::string ageSizeCompactByteText(std::int64_t bytes) {
  std::string text = ageSizeByteText(bytes);
  if (bytes > 0) {
    std::erase(text, ' ');  // "1KB"; the zero stays a phrase, "Zero KB"
  }
  return text;
}

}  // namespace quorrel
