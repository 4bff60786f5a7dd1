#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorrel::QuorrelCLIRequestFraming {

// One request per connection, at most this many bytes before its line feed, read in chunks of at
// most the second figure.
inline constexpr std::size_t largestRequestBytes = 65'536;
inline constexpr std::size_t readChunkBytes = 16'384;

// The request body among the bytes received so far, once it can be told; nothing while more must
// be read. The body ends at the first line feed (later bytes are ignored). More than
// `largestRequestBytes` received gives "{}", which no request decodes from. Without a line feed,
// a buffer that already decodes as a request, or whatever arrived before the client finished
// sending, is the body.
std::optional<std::string> body(std::string_view received, bool endOfInput);

}  // namespace quorrel::QuorrelCLIRequestFraming
