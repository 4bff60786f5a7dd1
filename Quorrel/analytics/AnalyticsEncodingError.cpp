/*
 * Turns an encoding error into one English sentence, picked by its code and filled in with the
 * detail or the JSON reader's own message.
 */
#include "Quorrel/analytics/AnalyticsEncodingError.h"

#include <fmt/format.h>

namespace quorrel {

std::string AnalyticsEncodingError::message() const {
  switch (code) {
    case AnalyticsEncodingErrorCode::prohibitedField:
      return fmt::format("The signal has a key that names something private (“{}”).", detail);
    case AnalyticsEncodingErrorCode::prohibitedValue:
      return fmt::format("The signal holds a prohibited value: {}.", detail);
    case AnalyticsEncodingErrorCode::unexpectedFields:
      return "The signal is not an object of the five envelope members.";
    case AnalyticsEncodingErrorCode::nonCanonicalPayload: return "The signal is valid but not in its canonical form.";
    case AnalyticsEncodingErrorCode::unreadableJson:
      // Without a reader error the sentence ends in "unknown" instead of dereferencing an empty
      // optional.
      return fmt::format("The signal is not readable JSON: {}", readerError ? readerError->message() : "unknown");
  }
  // Reached only when code holds none of the listed enumerators.
  return {};
}

}  // namespace quorrel
