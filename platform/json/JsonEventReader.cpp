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

// A RapidJSON input stream over JsonTextPieces: a NUL byte at the end of the text, like the one
// that ends a string.
class PieceStream {
 public:
  using Ch = char;

  explicit PieceStream(JsonTextPieces& pieces) : pieces_(pieces) {}

  Ch Peek() { return at_ != end_ || nextPiece() ? *at_ : '\0'; }
  Ch Take() { return at_ != end_ || nextPiece() ? *at_++ : '\0'; }
  std::size_t Tell() const { return static_cast<std::size_t>(before_ + (at_ - begin_)); }

  // The length of the whole text: reads the pieces that are left.
  std::size_t size() {
    while (at_ != end_ || nextPiece()) {
      at_ = end_;
    }
    return Tell();
  }

  // Only for reading in place, which this stream does not offer.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }

 private:
  bool nextPiece() {
    before_ += end_ - begin_;
    const std::string_view piece = ended_ ? std::string_view() : pieces_.next();
    ended_ = piece.empty();
    begin_ = at_ = piece.data();
    end_ = begin_ + piece.size();
    return !ended_;
  }

  JsonTextPieces& pieces_;
  const char* begin_ = nullptr;
  const char* at_ = nullptr;
  const char* end_ = nullptr;
  std::ptrdiff_t before_ = 0;  // the length of the pieces before this one
  bool ended_ = false;
};

// Reads with the flags of kParseFlags and `extraFlags` from `stream`, whose text is `size()` long.
template <unsigned extraFlags, typename Stream, typename Size>
JsonEventReadOutcome readEvents(Stream& stream, Size size, JsonEventHandler& handler) {
  rapidjson::Reader reader;
  Forwarder forwarder(handler);
  const rapidjson::ParseResult result = reader.Parse<kParseFlags | extraFlags>(stream, forwarder);
  if (result.Code() == rapidjson::kParseErrorTermination) {
    return forwarder.metIllFormedText() ? JsonEventReadOutcome::malformed : JsonEventReadOutcome::stopped;
  }
  if (result.IsError()) {
    return JsonEventReadOutcome::malformed;
  }
  // The reader takes a NUL byte for the end of the text; one before the real end is not JSON.
  // Where the reading ended is taken first: for pieces, the length is found by reading on.
  const std::size_t readTo = stream.Tell();
  if (readTo != size()) {
    return JsonEventReadOutcome::malformed;
  }
  return JsonEventReadOutcome::complete;
}

}  // namespace

JsonEventReadOutcome readJsonEvents(const std::string& text, JsonEventHandler& handler) {
  rapidjson::StringStream stream(text.c_str());
  return readEvents<0>(stream, [&] { return text.size(); }, handler);
}

JsonEventReadOutcome readJsonEvents(JsonTextPieces& text, JsonEventHandler& handler) {
  PieceStream stream(text);
  return readEvents<0>(stream, [&] { return stream.size(); }, handler);
}

JsonEventReadOutcome readJsonEventsInPlace(std::string& text, JsonEventHandler& handler) {
  rapidjson::InsituStringStream stream(text.data());
  return readEvents<rapidjson::kParseInsituFlag>(stream, [&] { return text.size(); }, handler);
}

}  // namespace quorrel
