#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/format/RawValueEnum.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What the ingest service said when it took a batch.
struct AnalyticsTransportReceipt {
  std::string batchID;  // the service's request identifier, or a made-up one
  Timestamp acceptedAt;

  friend bool operator==(const AnalyticsTransportReceipt&, const AnalyticsTransportReceipt&) = default;
};

enum class AnalyticsTransportErrorCode {
  invalidCanonicalPayload,  // value: the position of the first signal that is not a canonical signal
  network,                  // value: the URL-loading code (timeout -1001, unknown host -1003, ...)
  transientHTTPStatus,      // value: the status (408, 425, 429, 500 to 599)
  permanentHTTPStatus,      // value: any other status outside 200 to 299
  invalidNamespace,
  emptyBatch,
  nonHTTPResponse,
};

template <>
struct RawValueNames<AnalyticsTransportErrorCode> {
  static constexpr std::array<std::string_view, 7> names{
      "invalid_canonical_payload", "network",     "transient_http_status", "permanent_http_status",
      "invalid_namespace",         "empty_batch", "non_http_response"};
};

// The URL-loading codes a failed request is reported with.
namespace AnalyticsNetworkCode {
inline constexpr std::int64_t unknown = -1;
inline constexpr std::int64_t timedOut = -1001;
inline constexpr std::int64_t cannotFindHost = -1003;
inline constexpr std::int64_t cannotConnectToHost = -1004;
inline constexpr std::int64_t networkConnectionLost = -1005;
inline constexpr std::int64_t dataNotAllowed = -1020;
inline constexpr std::int64_t secureConnectionFailed = -1200;
}  // namespace AnalyticsNetworkCode

struct AnalyticsTransportError {
  AnalyticsTransportErrorCode code = AnalyticsTransportErrorCode::network;
  std::int64_t value = 0;  // see the code; 0 for the codes without one

  // Whether sending the same batch later may succeed.
  bool isRetryable() const {
    return code == AnalyticsTransportErrorCode::network || code == AnalyticsTransportErrorCode::transientHTTPStatus;
  }
  std::string_view codeText() const noexcept { return rawValue(code); }
  std::string message() const;

  friend bool operator==(const AnalyticsTransportError&, const AnalyticsTransportError&) = default;
};

// Delivers one batch of signals to the ingest service. Keeps no state between batches, never
// retries and writes nothing to disk.
class AnalyticsTransport {
 public:
  using Result = std::expected<AnalyticsTransportReceipt, AnalyticsTransportError>;
  using Completion = std::move_only_function<void(Result)>;

  virtual ~AnalyticsTransport() = default;

  // Sends `signals` (canonical signals, in batch order) as one request; never blocks the caller.
  // `done` is called exactly once, on any thread.
  virtual void send(std::vector<std::string> signals, Completion done) = 0;
};

// The request body of a batch: "[", the signals unchanged joined by ",", "]". Fails on an empty
// batch and at the first signal that is not a canonical signal, before anything is sent.
std::expected<std::string, AnalyticsTransportError> analyticsBatchBody(const std::vector<std::string>& signals);

// How a reply's status is taken: nothing for 200 to 299, else the status error.
std::expected<void, AnalyticsTransportError> analyticsReplyStatus(long status);

}  // namespace quorrel
