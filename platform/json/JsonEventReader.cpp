#include "platform/json/JsonEventReader.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <limits>

namespace quorrel {
namespace {

// Turns RapidJSON's callbacks into our events.
class Forwarder {
 public:
  explicit Forwarder(JsonEventHandler& handler) : handler_(handler) {}

  bool Null() { return handler_.null(); }
  bool Bool(bool value) { return handler_.boolean(value); }
  bool Int(int value) { return handler_.integer(value); }
  bool Uint(unsigned value) { return handler_.integer(value); }
  bool Int64(std::int64_t value) { return handler_.integer(value); }
  bool Uint64(std::uint64_t value) {
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return handler_.integer(static_cast<std::int64_t>(value));
    }
    return handler_.unsignedInteger(value);
  }
  bool Double(double value) { return handler_.number(value); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }  // not asked for
  bool String(const char* value, rapidjson::SizeType length, bool) { return handler_.string({value, length}); }
  bool StartObject() { return handler_.beginObject(); }
  bool Key(const char* name, rapidjson::SizeType length, bool) { return handler_.key({name, length}); }
  bool EndObject(rapidjson::SizeType) { return handler_.endObject(); }
  bool StartArray() { return handler_.beginArray(); }
  bool EndArray(rapidjson::SizeType) { return handler_.endArray(); }

 private:
  JsonEventHandler& handler_;
};

// Iterative: nesting lives on the reader's heap stack, not the call stack. Strings are checked
// as UTF-8. Numbers keep their full precision.
constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;

}  // namespace

JsonEventReadOutcome readJsonEvents(std::string_view text, JsonEventHandler& handler) {
  rapidjson::MemoryStream stream(text.data(), text.size());
  rapidjson::Reader reader;
  Forwarder forwarder(handler);
  const rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, forwarder);
  if (result.Code() == rapidjson::kParseErrorTermination) {
    return JsonEventReadOutcome::stopped;
  }
  // The reader takes a NUL byte for the end of the text; one before the real end is not JSON.
  if (result.IsError() || stream.Tell() != text.size()) {
    return JsonEventReadOutcome::malformed;
  }
  return JsonEventReadOutcome::complete;
}

}  // namespace quorrel
