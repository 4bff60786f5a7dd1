#include "platform/json/JsonEventReader.h"

// Strings and runs of white space are scanned with the vector instructions every processor of
// the platform has. Not under AddressSanitizer or ThreadSanitizer: the aligned 16-byte loads may
// reach a few bytes past the text's terminating NUL, within the aligned block but outside the
// string, which both report as a bad access when those bytes were freed.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#elif defined(__ARM_NEON)
#define RAPIDJSON_NEON
#endif
#endif
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <limits>

#include "platform/format/LossyUTF8.h"

namespace quorrel {
namespace {

// Turns RapidJSON's callbacks into our events. Strings and keys are checked as UTF-8 here, after
// escapes are resolved, rather than by RapidJSON byte by byte while it reads: the same check at
// a fraction of the cost (names are mostly ASCII, checked eight bytes at a time), and it also
// refuses a lone "\udc00" escape, which RapidJSON would turn into ill-formed bytes.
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
  bool String(const char* value, rapidjson::SizeType length, bool) {
    return isText({value, length}) && handler_.string({value, length});
  }
  bool StartObject() { return handler_.beginObject(); }
  bool Key(const char* name, rapidjson::SizeType length, bool) {
    return isText({name, length}) && handler_.key({name, length});
  }
  bool EndObject(rapidjson::SizeType) { return handler_.endObject(); }
  bool StartArray() { return handler_.beginArray(); }
  bool EndArray(rapidjson::SizeType) { return handler_.endArray(); }

  // A string that was not UTF-8 stopped the reading: the text is malformed.
  bool metIllFormedText() const noexcept { return metIllFormedText_; }

 private:
  bool isText(std::string_view value) {
    metIllFormedText_ = !isValidUTF8(value);
    return !metIllFormedText_;
  }

  JsonEventHandler& handler_;
  bool metIllFormedText_ = false;
};

// Iterative: nesting lives on the reader's heap stack, not the call stack. Numbers keep their
// full precision.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;

// Reads with the flags of kParseFlags and `extraFlags` from `stream`, which stands at the start of
// `text`.
template <unsigned extraFlags, typename Stream>
JsonEventReadOutcome readEvents(Stream& stream, const std::string& text, JsonEventHandler& handler) {
  rapidjson::Reader reader;
  Forwarder forwarder(handler);
  const rapidjson::ParseResult result = reader.Parse<kParseFlags | extraFlags>(stream, forwarder);
  if (result.Code() == rapidjson::kParseErrorTermination) {
    return forwarder.metIllFormedText() ? JsonEventReadOutcome::malformed : JsonEventReadOutcome::stopped;
  }
  // The reader takes a NUL byte for the end of the text; one before the real end is not JSON.
  if (result.IsError() || stream.Tell() != text.size()) {
    return JsonEventReadOutcome::malformed;
  }
  return JsonEventReadOutcome::complete;
}

}  // namespace

JsonEventReadOutcome readJsonEvents(const std::string& text, JsonEventHandler& handler) {
  rapidjson::StringStream stream(text.c_str());
  return readEvents<0>(stream, text, handler);
}

JsonEventReadOutcome readJsonEventsInPlace(std::string& text, JsonEventHandler& handler) {
  rapidjson::InsituStringStream stream(text.data());
  return readEvents<rapidjson::kParseInsituFlag>(stream, text, handler);
}

}  // namespace quorrel
