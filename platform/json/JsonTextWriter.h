#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace quorrel {

// Compact JSON text (no white space, no line breaks) written straight into a string, for documents
// too large to build as a JSON tree first: a saved scan of millions of nodes costs its text and
// nothing more. The caller writes keys in the order it wants them and pairs every begin with its
// end; commas are placed here. Never throws on text: a string that is not UTF-8 is written with
// each ill-formed sequence as U+FFFD, like JsonText.h.
class JsonTextWriter {
 public:
  // Writes after what `text` holds, into its reserved capacity first.
  explicit JsonTextWriter(std::string text = {}) : text_(std::move(text)), used_(text_.size()) {}

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  void key(std::string_view name);
  void string(std::string_view value);
  void integer(std::int64_t value);
  // A whole value built as a JSON tree (a small embedded record), written through JsonText.h.
  void value(const nlohmann::json& json);

  // The text written so far; the writer is left empty.
  std::string take();
  // The text written so far, for a writer that hands its text on in pieces: the writer goes on
  // where it was, writing into `room` (emptied, its capacity kept), so that buffers can be reused.
  std::string takeWritten(std::string room);
  std::size_t size() const noexcept { return used_; }

 private:
  // Room for `bytes` more bytes at the end of the text, to be written through the answer. The
  // string is grown ahead of the text in steps (its new bytes zeroed once), so that each piece
  // of text is one copy rather than an append that checks the capacity and the length again.
  char* room(std::size_t bytes) {
    if (bytes > text_.size() - used_) {
      grow(bytes);
    }
    char* const at = text_.data() + used_;
    used_ += bytes;
    return at;
  }
  void grow(std::size_t bytes);
  // Room for a value of `bytes` bytes, after the comma that parts it from a value before.
  char* roomForValue(std::size_t bytes);
  // `value` as a JSON string followed by `suffix` (":" after a key), as one value.
  void writeString(std::string_view value, std::string_view suffix);
  // The same for a value that is not plain ASCII: escaped, and mended when it is not UTF-8.
  void writeEscapedString(std::string_view value, std::string_view suffix);

  std::string text_;  // its first used_ bytes are the text
  std::size_t used_;
  bool needsComma_ = false;  // a value came before at this level
};

}  // namespace quorrel
