/*
 * Formats byte counts as text, taking the sign separately from an unsigned magnitude so that one
 * digit path serves both directions.
 */
#include "Quorrel/growth/ExactByteCount.h"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "Quorrel/growth/DeltaTreemapCurrentFact.h"
#include "platform/text/LocalizedDecimal.h"

namespace quorrel {

std::string formatByteCountExact(std::uint64_t magnitude, std::string_view sign) {
  if (magnitude < 1000) {
    return fmt::format("{}{} {}", sign, magnitude, magnitude == 1 ? "byte" : "bytes");
  }
  static constexpr std::array<std::pair<std::uint64_t, std::string_view>, 6> kUnits{{
      {1'000'000'000'000'000'000ULL, "EB"},
      {1'000'000'000'000'000ULL, "PB"},
      {1'000'000'000'000ULL, "TB"},
      {1'000'000'000ULL, "GB"},
      {1'000'000ULL, "MB"},
      {1'000ULL, "KB"},
  }};
  // Rows run from largest to smallest. The count is at least 1000 here, so the KB row stops the
  // loop at the latest; 1,500,000 stops at MB and gives 1.5.
  std::size_t row = 0;
  while (magnitude < kUnits[row].first) {
    ++row;
  }
  const auto& [divisor, unit] = kUnits[row];
  // Only the short figure goes through floating point; the exact count is printed from the
  // integer.
  const std::string figure = localizedDecimal(static_cast<double>(magnitude) / static_cast<double>(divisor), 1);
  return fmt::format("{}{} {} ({}{} bytes exact)", sign, figure, unit, sign, magnitude);
}

std::string formatExactBytes(std::int64_t bytes) {
  const std::uint64_t magnitude = unsignedMagnitude(bytes);
  return fmt::format("{}{} bytes", bytes < 0 ? kByteCountMinusSign : std::string_view(), magnitude);
}

}  // namespace quorrel
