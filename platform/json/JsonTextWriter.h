#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorrel {

// Compact JSON text (no white space, no line breaks) appended straight to a string, for documents
// too large to build as a JSON tree first: a saved scan of millions of nodes costs its text and
// nothing more. The caller writes keys in the order it wants them and pairs every begin with its
// end; commas are placed here. Never throws on text: a string that is not UTF-8 is written with
// each ill-formed sequence as U+FFFD, like JsonText.h.
class JsonTextWriter {
 public:
  explicit JsonTextWriter(std::string& text) : text_(text) {}

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  void key(std::string_view name);
  void string(std::string_view value);
  void integer(std::int64_t value);
  // A whole value built as a JSON tree (a small embedded record), written through JsonText.h.
  void value(const nlohmann::json& json);

 private:
  void beginValue();
  void appendEscaped(std::string_view value);

  std::string& text_;
  bool needsComma_ = false;  // a value came before at this level
};

}  // namespace quorrel
