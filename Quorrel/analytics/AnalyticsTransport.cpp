/*
 * Joins a batch of signals into one request body, sorts a reply's status into success or a typed
 * error, and words those errors for people. Signals are all checked before the body is started, so
 * a refused batch yields an error and no partial text. The functions share no state; what links
 * them is the error value, whose number is a position, a network code or an HTTP status depending
 * on its code.
 */
#include "Quorrel/analytics/AnalyticsTransport.h"

#include <fmt/format.h>

#include "Quorrel/analytics/AnalyticsEncoder.h"

namespace quorrel {

std::string AnalyticsTransportError::message() const {
  switch (code) {
    case AnalyticsTransportErrorCode::invalidCanonicalPayload:
      return fmt::format("Signal {} of the batch is not a valid signal; nothing was sent.", value);
    case AnalyticsTransportErrorCode::network:
      return fmt::format("The analytics service could not be reached (error {}).", value);
    case AnalyticsTransportErrorCode::transientHTTPStatus:
      return fmt::format("The analytics service is busy (status {}); the batch will be sent again.", value);
    case AnalyticsTransportErrorCode::permanentHTTPStatus:
      return fmt::format("The analytics service refused the batch (status {}).", value);
    case AnalyticsTransportErrorCode::invalidNamespace:
      return "No analytics destination is configured for this build.";
    case AnalyticsTransportErrorCode::emptyBatch:
      return "An empty batch was not sent.";
    case AnalyticsTransportErrorCode::nonHTTPResponse:
      return "The analytics service did not answer over HTTP.";
  }
  // Each listed code returns above, so only a value outside the enumeration gets here, and its
  // text is empty.
  return {};
}

std::expected<std::string, AnalyticsTransportError> analyticsBatchBody(const std::vector<std::string>& signals) {
  if (signals.empty()) {
    return std::unexpected(AnalyticsTransportError{AnalyticsTransportErrorCode::emptyBatch, 0});
  }
  // Exact length besides the signals: n signals need n - 1 commas and two brackets. Two signals of
  // 10 and 20 bytes give 3 + 30 = 33.
  std::size_t size = signals.size() + 1;
  for (std::size_t index = 0; index < signals.size(); ++index) {
    if (!AnalyticsEncoder::validateCanonicalSignal(signals[index])) {
      return std::unexpected(AnalyticsTransportError{AnalyticsTransportErrorCode::invalidCanonicalPayload,
                                                     static_cast<std::int64_t>(index)});
    }
    size += signals[index].size();
  }
  std::string body;
  body.reserve(size);
  body += '[';
  for (std::size_t index = 0; index < signals.size(); ++index) {
    if (index > 0) {
      body += ',';
    }
    body += signals[index];
  }
  body += ']';
  return body;
}

std::expected<void, AnalyticsTransportError> analyticsReplyStatus(long status) {
  if (status >= 200 && status <= 299) {
    return {};
  }
  // 503 is transient, which isRetryable() accepts; 404 and an unfollowed 304 are permanent.
  const bool transient = status == 408 || status == 425 || status == 429 || (status >= 500 && status <= 599);
  return std::unexpected(AnalyticsTransportError{
      transient ? AnalyticsTransportErrorCode::transientHTTPStatus : AnalyticsTransportErrorCode::permanentHTTPStatus,
      status});
}

}  // namespace quorrel
