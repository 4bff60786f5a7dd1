#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Quorrel/analytics/AnalyticsContext.h"
#include "Quorrel/analytics/AnalyticsEncodingError.h"
#include "Quorrel/analytics/AnalyticsEvent.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// One event as the signal that is stored, shown and sent byte for byte.
struct EncodedAnalyticsEvent {
  Uuid eventID;
  Timestamp createdAt;        // exact; the signal carries only its 15-minute bucket
  std::string canonicalJSON;  // UTF-8, canonical (CanonicalJson.h)

  friend bool operator==(const EncodedAnalyticsEvent&, const EncodedAnalyticsEvent&) = default;
};

// Turns events into signals and checks signals against the schema. A signal is one JSON object:
// "appID", "clientUser", "isTestMode", "payload" (the twenty context members and the event's
// own) and "type". Stateless; any thread may call it.
namespace AnalyticsEncoder {

// The signal of `event`, checked before it is returned: an event the schema refuses (a negative
// count, a failed action without an error category, any setting change but switching analytics
// off) or a context that breaks it encodes to nothing but the check's error.
std::expected<EncodedAnalyticsEvent, AnalyticsEncodingError> encode(const AnalyticsEvent& event,
                                                                    const AnalyticsContext& context,
                                                                    const Uuid& eventID, Timestamp createdAt);

// Whether `bytes` are a valid signal, checking in a fixed order so that the same fault always
// gives the same error: readable JSON, an object, no prohibited content anywhere, the envelope,
// then the payload.
std::expected<void, AnalyticsEncodingError> validateSignal(std::string_view bytes);

// validateSignal, and the bytes are exactly the canonical text of what they parse to. An invalid
// signal fails with its own error, never as non-canonical.
std::expected<void, AnalyticsEncodingError> validateCanonicalSignal(std::string_view bytes);

// The signal type of `event`'s case ("Quorrel.Scan.started").
std::string_view typeName(const AnalyticsEvent& event);

// The first prohibited key fragment or text found walking `value`, as its error.
std::optional<AnalyticsEncodingError> rejectProhibitedContent(const nlohmann::json& value);

}  // namespace AnalyticsEncoder

}  // namespace quorrel
