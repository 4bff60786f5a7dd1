/*
 * Decides from the bytes received so far whether a request is complete, trying the cheap tests
 * first and parsing JSON last.
 */
#include "Quorrel/cliservice/QuorrelCLIRequestFraming.h"

#include "core/cliprotocol/QuorrelCLIRequest.h"

namespace quorrel::QuorrelCLIRequestFraming {

std::optional<std::string> body(std::string_view received, bool endOfInput) {
  // Counted before looking for the line feed, bytes after it included.
  if (received.size() > largestRequestBytes) {
    // Exactly 65,536 bytes still pass; 65,537 end here even if a line feed came early.
    return std::string("{}");
  }
  if (const std::size_t lineEnd = received.find('\n'); lineEnd != std::string_view::npos) {
    return std::string(received.substr(0, lineEnd));
  }
  if (endOfInput) {
    return std::string(received);
  }
  const auto json = parseJson(received);
  if (json && QuorrelCLIRequest::fromJson(*json)) {
    return std::string(received);
  }
  return std::nullopt;
}

}  // namespace quorrel::QuorrelCLIRequestFraming
