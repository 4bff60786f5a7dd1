#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorrel {

// Receives the parts of one JSON text in the order they stand in it, so that a reader can build
// its own record directly instead of a JSON tree first. Every method answers whether to go on;
// false stops the reading at once (the handler keeps its own reason).
class JsonEventHandler {
 public:
  virtual ~JsonEventHandler() = default;

  virtual bool null() = 0;
  virtual bool boolean(bool value) = 0;
  virtual bool integer(std::int64_t value) = 0;  // every integer that fits 64 signed bits
  virtual bool unsignedInteger(std::uint64_t value) = 0;  // the integers above that, to 2^64 - 1
  virtual bool number(double value) = 0;  // every other number
  virtual bool string(std::string_view value) = 0;
  virtual bool beginObject() = 0;
  virtual bool key(std::string_view name) = 0;
  virtual bool endObject() = 0;
  virtual bool beginArray() = 0;
  virtual bool endArray() = 0;
};

enum class JsonEventReadOutcome {
  complete,   // the text was one well-formed JSON value, and every event was taken
  stopped,    // the handler answered false
  malformed,  // the text is not one well-formed JSON value (strict RFC 8259, strings checked as UTF-8)
};

// Reads `text` as exactly one JSON value, handing each part to `handler` as it is met; nothing
// is built. Nesting is not limited here, nor does deep nesting use the call stack (the reader
// keeps its own stack on the heap): callers bound it before reading. Many times faster than
// building a JSON tree, which matters for documents of hundreds of megabytes. Takes a string
// rather than a view because its terminating NUL lets the reader scan the text 16 bytes at a
// time (a NUL inside the text is still refused).
JsonEventReadOutcome readJsonEvents(const std::string& text, JsonEventHandler& handler);

// A JSON text that arrives in pieces, for a reader that never holds it whole.
class JsonTextPieces {
 public:
  virtual ~JsonTextPieces() = default;
  // The next piece of the text; empty at its end. A piece is read through before the next is
  // asked for, so the one answered before may be dropped by then.
  virtual std::string_view next() = 0;
};

// readJsonEvents over a text that comes in pieces, with the same outcome as for the pieces
// joined (a NUL byte within the text is refused too). Slower per byte than the text whole, which
// is scanned 16 bytes at a time; for a text that is never held whole. When the text is
// complete, the pieces after its one value are asked for to its end.
JsonEventReadOutcome readJsonEvents(JsonTextPieces& text, JsonEventHandler& handler);

// The same, but strings are read where they stand, which overwrites `text` (escapes resolved in
// place, a NUL after each string): for a text that is read once and then dropped. Faster on
// texts of many short strings, which need not be copied out first.
JsonEventReadOutcome readJsonEventsInPlace(std::string& text, JsonEventHandler& handler);

}  // namespace quorrel
