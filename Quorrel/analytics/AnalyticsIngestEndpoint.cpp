#include "Quorrel/analytics/AnalyticsIngestEndpoint.h"

#include <fmt/format.h>

#include <algorithm>

namespace quorrel {
namespace {

constexpr std::size_t kMaximumNamespaceLength = 128;

bool isNamespaceByte(char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
         byte == '_';
}

// A host name with an optional port: letters, digits, dots, dashes and one colon before digits.
bool isIngestHost(std::string_view host) {
  // Without a colon, find() gives npos and the whole text is the name. "a.example:" is refused for
  // its empty port, and "a:1:2" because its port "1:2" holds a byte that is no digit.
  const std::size_t colon = host.find(':');
  const std::string_view name = host.substr(0, colon);
  const std::string_view port = colon == std::string_view::npos ? std::string_view{} : host.substr(colon + 1);
  const bool nameValid = !name.empty() && std::ranges::all_of(name, [](char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.';
  });
  const bool portValid =
      colon == std::string_view::npos ||
      (!port.empty() && std::ranges::all_of(port, [](char byte) { return byte >= '0' && byte <= '9'; }));
  return nameValid && portValid;
}

AnalyticsTransportError invalidNamespaceError() { return {AnalyticsTransportErrorCode::invalidNamespace, 0}; }

}  // namespace

bool AnalyticsIngestEndpoint::isValidNamespace(std::string_view ns) {
  if (ns.empty() || ns.size() > kMaximumNamespaceLength) {
    return false;
  }
  // Bytes since the last dot. ".a" and "a..b" meet a dot at zero and fail there; "a." fails at the
  // last return, which also demands a non-empty final piece.
  std::size_t pieceLength = 0;
  for (const char byte : ns) {
    if (byte == '.') {
      if (pieceLength == 0) {
        return false;
      }
      pieceLength = 0;
    } else if (isNamespaceByte(byte)) {
      ++pieceLength;
    } else {
      return false;
    }
  }
  return pieceLength > 0;
}

std::expected<AnalyticsIngestEndpoint, AnalyticsTransportError> AnalyticsIngestEndpoint::make(
    std::string_view ns, std::string_view ingestHost) {
  if (!isIngestHost(ingestHost)) {
    return std::unexpected(invalidNamespaceError());
  }
  auto endpoint = atBase(ns, fmt::format("https://{}", ingestHost));
  if (endpoint) {
    endpoint->host = std::string(ingestHost.substr(0, ingestHost.find(':')));
  }
  return endpoint;
}

std::expected<AnalyticsIngestEndpoint, AnalyticsTransportError> AnalyticsIngestEndpoint::atBase(std::string_view ns,
                                                                                                std::string_view base) {
  if (!isValidNamespace(ns)) {
    return std::unexpected(invalidNamespaceError());
  }
  const std::size_t schemeEnd = base.find("://");
  const std::string_view authority = schemeEnd == std::string_view::npos ? "" : base.substr(schemeEnd + 3);
  return AnalyticsIngestEndpoint{std::string(ns), fmt::format("{}/v2/namespace/{}/", base, ns),
                                 std::string(authority.substr(0, authority.find(':')))};
}

}  // namespace quorrel
