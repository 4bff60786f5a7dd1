#include "platform/format/ByteCountFormatter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace quorrel {

namespace {

struct ByteUnit {
  std::string_view name;
  int decimals;
};

constexpr std::array<ByteUnit, 6> kByteUnits{{
    {"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

// `value` rounded to `decimals`, trailing zeros and a bare point dropped.
std::string decimalText(double value, int decimals) {
  std::array<char, 64> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
  std::string text(buffer.data());
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') {
      text.pop_back();
    }
    if (text.back() == '.') {
      text.pop_back();
    }
  }
  return text;
}

double roundedTo(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

// `bytes` in units of `base` bytes, by the rules of formatFileByteCount.
std::string byteCountText(std::int64_t bytes, double base) {
  if (bytes == 0) {
    return "Zero KB";
  }
  // Magnitude as unsigned so the most negative count has one too.
  const std::uint64_t magnitude = bytes < 0 ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
  const std::string sign = bytes < 0 ? "-" : "";
  if (static_cast<double>(magnitude) < base) {
    return sign + std::to_string(magnitude) + (magnitude == 1 ? " byte" : " bytes");
  }
  double value = static_cast<double>(magnitude);
  for (std::size_t index = 0; index < kByteUnits.size(); ++index) {
    value /= base;
    const ByteUnit& unit = kByteUnits[index];
    const double rounded = roundedTo(value, unit.decimals);
    if (rounded < 1000.0 || index + 1 == kByteUnits.size()) {
      return sign + decimalText(rounded, unit.decimals) + " " + std::string(unit.name);
    }
  }
  return {};  // unreachable: the last unit always answers
}

}  // namespace

std::string formatFileByteCount(std::int64_t bytes) { return byteCountText(bytes, 1000.0); }

std::string formatSignedFileByteCount(std::int64_t delta) {
  if (delta == 0) {
    return byteCountText(0, 1000.0);
  }
  // |INT64_MIN| is one past INT64_MAX, which rounds to the same text.
  const std::int64_t magnitude = delta > 0 ? delta : delta == INT64_MIN ? INT64_MAX : -delta;
  return (delta > 0 ? "+" : "\u2212") + byteCountText(magnitude, 1000.0);
}

std::string formatMemoryByteCount(std::int64_t bytes) { return byteCountText(bytes, 1024.0); }

}  // namespace quorrel
