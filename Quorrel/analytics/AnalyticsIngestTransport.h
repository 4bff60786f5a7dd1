#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "Quorrel/analytics/AnalyticsIngestEndpoint.h"
#include "Quorrel/analytics/AnalyticsTransport.h"

namespace quorrel {

// The network transport: one HTTP POST per batch (libcurl), on a thread of the blocking-work
// executor so that no queue waits for the network. TLS is verified against the system's
// certificate store; a redirect is never followed but reported as the status it is.
class AnalyticsIngestTransport final : public AnalyticsTransport {
 public:
  struct Options {
    double timeoutSeconds = 60;
    std::function<Timestamp()> now = currentTimestamp;  // any thread
    std::function<std::string()> fallbackBatchID;       // any thread; empty: a new lower-case UUID
  };

  // `endpoint` holds the error every send fails with when the build names no destination.
  AnalyticsIngestTransport(std::expected<AnalyticsIngestEndpoint, AnalyticsTransportError> endpoint, Options options);

  void send(std::vector<std::string> signals, Completion done) override;

 private:
  struct Settings {
    std::expected<AnalyticsIngestEndpoint, AnalyticsTransportError> endpoint;
    Options options;
  };
  static Result post(const Settings& settings, const std::string& body);

  std::shared_ptr<const Settings> settings_;  // shared with sends still in flight
};

}  // namespace quorrel
