/*
 * Writes dates and file names through a JSON writer in the state file's forms, and reads dates
 * back under the same whole-second rule.
 */
#include "Quorrel/crashloop/ScanCrashLoopJsonValues.h"

#include <array>
#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/format/DateText.h"
#include "platform/json/FileNameJson.h"

namespace quorrel {

void writeScanCrashLoopDate(JsonTextWriter& writer, Timestamp date) {
  // The buffer stays in scope until the writer call ends, so text formatted into it is still there
  // when written.
  std::array<char, kMaximumDateTextLength> buffer{};
  writer.string(formatDate(std::chrono::floor<std::chrono::seconds>(date), buffer));
}

void writeScanCrashLoopFileName(JsonTextWriter& writer, std::string_view key, std::string_view name) {
  // Each part becomes a key and a string in the current object, so the caller must have begun one
  // and must not write the key itself.
  writeFileNameParts(key, name, [&](std::string_view partKey, std::string_view text) {
    writer.key(partKey);
    writer.string(text);
  });
}

JsonResult<Timestamp> decodeScanCrashLoopDate(const nlohmann::json& json) {
  auto text = decodeJsonString(json);
  if (!text) {
    return std::unexpected(text.error());
  }
  // "YYYY-MM-DDTHH:MM:SSZ" is 20 characters; anything longer carries a fraction or an offset.
  constexpr std::size_t kWholeSecondDateLength = 20;
  auto date = text->size() == kWholeSecondDateLength && text->back() == 'Z' ? parseDate(*text) : std::nullopt;
  if (!date) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::malformedText, {}, {}, {}});
  }
  return *date;
}

}  // namespace quorrel
