/*
 * Turns a timestamp into whole-second JSON text and back, checking the length and the final "Z"
 * before parsing so that a fraction or an offset is refused.
 */
#include "Quorrel/crashloop/ScanCrashLoopDate.h"

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/format/DateText.h"

namespace quorrel {

nlohmann::json scanCrashLoopDateJson(Timestamp date) {
  return formatDate(std::chrono::floor<std::chrono::seconds>(date));
}

JsonResult<Timestamp> decodeScanCrashLoopDate(const nlohmann::json& json) {
  auto text = decodeJsonString(json);
  if (!text) {
    return std::unexpected(text.error());
  }
  // "YYYY-MM-DDTHH:MM:SSZ" is 20 characters; anything longer carries a fraction or an offset.
  constexpr std::size_t kWholeSecondDateLength = 20;
  // The length test runs first, so back() is reached only with 20 characters and an empty string
  // is refused.
  auto date = text->size() == kWholeSecondDateLength && text->back() == 'Z' ? parseDate(*text) : std::nullopt;
  if (!date) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::malformedText, {}, {}, {}});
  }
  return *date;
}

}  // namespace quorrel
