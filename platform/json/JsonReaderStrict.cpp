#include <fmt/format.h>

#include <utility>
#include <vector>

#include "platform/json/JsonReader.h"

namespace quorrel {
namespace {

// The identifier nlohmann gives a number literal outside the double range.
constexpr int kNumberOverflowError = 406;

// Builds the document value by value from the parser's events, checking each as it arrives; the
// first fault stops the parse. Open arrays and objects are kept as pointers into the document:
// a container only grows again once its open child is closed, so the pointers stay valid.
class StrictDocumentBuilder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit StrictDocumentBuilder(std::size_t maximumDepth) : maximumDepth_(maximumDepth) {}

  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_integer(number_integer_t value) override { return add(value); }
  bool number_unsigned(number_unsigned_t value) override { return add(value); }
  bool number_float(number_float_t value, const string_t& literal) override {
    if (literal.find_first_of(".eE") == string_t::npos) {  // an integer literal too long for 64 bits
      return fail(JsonDecodeErrorCode::valueOutOfRange, positionPath());
    }
    return add(value);
  }
  bool string(string_t& value) override { return add(std::move(value)); }
  bool binary(binary_t&) override { return fail(JsonDecodeErrorCode::invalidJson, {}); }  // JSON text has none

  bool start_object(std::size_t) override { return open(nlohmann::json::object()); }
  bool key(string_t& key) override {
    Frame& frame = frames_.back();
    frame.key = std::move(key);
    if (frame.container->contains(frame.key)) {
      return fail(JsonDecodeErrorCode::duplicateKey, positionPath());
    }
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(nlohmann::json::array()); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) override {
    return error.id == kNumberOverflowError ? fail(JsonDecodeErrorCode::valueOutOfRange, positionPath())
                                            : fail(JsonDecodeErrorCode::invalidJson, {});
  }

  JsonResult<nlohmann::json> result() && {
    if (error_) {
      return std::unexpected(std::move(*error_));
    }
    return std::move(document_);
  }

 private:
  struct Frame {
    nlohmann::json* container;
    std::string key;  // in an object: the key of the value to come
  };

  // Places `value` where the document stands now and answers where it went.
  nlohmann::json* place(nlohmann::json value) {
    if (frames_.empty()) {
      document_ = std::move(value);
      return &document_;
    }
    Frame& frame = frames_.back();
    if (frame.container->is_array()) {
      frame.container->push_back(std::move(value));
      return &frame.container->back();
    }
    nlohmann::json& slot = (*frame.container)[frame.key];
    slot = std::move(value);
    return &slot;
  }

  bool add(nlohmann::json value) {
    place(std::move(value));
    return true;
  }

  bool open(nlohmann::json container) {
    if (frames_.size() >= maximumDepth_) {
      return fail(JsonDecodeErrorCode::nestingTooDeep, positionPath());
    }
    nlohmann::json* placed = place(std::move(container));
    frames_.push_back({placed, {}});
    return true;
  }

  bool close() {
    frames_.pop_back();
    return true;
  }

  // The key path of the value the parser is at, as JsonDecodeError writes it: "a.b[2].c".
  std::string positionPath() const {
    std::string path;
    for (std::size_t level = 0; level < frames_.size(); ++level) {
      const Frame& frame = frames_[level];
      if (frame.container->is_array()) {
        // Below the innermost level the array's last element is the open container itself.
        const bool innermost = level + 1 == frames_.size();
        path += fmt::format("[{}]", frame.container->size() - (innermost ? 0 : 1));
      } else {
        path += path.empty() ? frame.key : "." + frame.key;
      }
    }
    return path;
  }

  bool fail(JsonDecodeErrorCode code, std::string keyPath) {
    error_ = JsonDecodeError{code, std::move(keyPath), {}, {}};
    return false;
  }

  std::size_t maximumDepth_;
  nlohmann::json document_;
  std::vector<Frame> frames_;
  std::optional<JsonDecodeError> error_;
};

}  // namespace

JsonResult<nlohmann::json> parseStrictJson(std::string_view text, std::size_t maximumDepth) {
  StrictDocumentBuilder builder(maximumDepth);
  const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
  JsonResult<nlohmann::json> document = std::move(builder).result();
  if (!parsed && document) {  // the parser stopped without telling the builder why
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::invalidJson, {}, {}, {}});
  }
  return document;
}

}  // namespace quorrel
