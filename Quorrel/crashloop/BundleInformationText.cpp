/*
 * Folds a missing bundle, a missing value and a blank value into one fallback.
 */
#include "Quorrel/crashloop/BundleInformationText.h"

#include <optional>
#include <utility>

#include "platform/text/UnicodeText.h"

namespace quorrel {

std::string bundleInformationText(std::string_view key, const BundleInfo* bundle, std::string fallback) {
  const std::optional<std::string> stored = bundle != nullptr ? bundle->stringValue(key) : std::nullopt;
  if (!stored) {
    return fallback;
  }
  const std::string_view trimmed = trimmingWhitespaceAndNewlines(*stored);
  // `trimmed` views the text in `stored`, so it is copied before returning.
  return trimmed.empty() ? std::move(fallback) : std::string(trimmed);
}

}  // namespace quorrel
