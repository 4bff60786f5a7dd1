#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "Quorrel/analytics/AnalyticsTransport.h"

namespace quorrel {

// Where batches of one analytics namespace are posted: "https://<ingest host>/v2/namespace/<ns>/".
struct AnalyticsIngestEndpoint {
  std::string ns;  // the namespace, valid
  std::string url;
  std::string host;  // the ingest host, as the inspector names the destination

  // A non-empty namespace of at most 128 characters whose dot-separated pieces are non-empty and
  // made of ASCII letters, digits, "-" and "_" only, so it goes into a path unescaped.
  static bool isValidNamespace(std::string_view ns);

  // Fails with invalidNamespace for a namespace that is not valid or an ingest host that names
  // no host (the build names no destination).
  static std::expected<AnalyticsIngestEndpoint, AnalyticsTransportError> make(std::string_view ns,
                                                                              std::string_view ingestHost);

  // The same path under `base` ("http://127.0.0.1:<port>"), for a loopback server in tests.
  static std::expected<AnalyticsIngestEndpoint, AnalyticsTransportError> atBase(std::string_view ns,
                                                                                std::string_view base);

  friend bool operator==(const AnalyticsIngestEndpoint&, const AnalyticsIngestEndpoint&) = default;
};

}  // namespace quorrel
