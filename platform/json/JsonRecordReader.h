#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/FileNameJson.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// How a value of type T is read from JSON. Covered here: strings, Booleans, integers (range
// checked), doubles, dates, UUIDs, enumerations with raw values, records with a static
// `fromJson(const nlohmann::json&)` returning JsonResult<T>, and arrays of any of these.
template <typename T>
struct JsonDecoder;

template <>
struct JsonDecoder<std::string> {
  static JsonResult<std::string> decode(const nlohmann::json& json) { return decodeJsonString(json); }
};
template <>
struct JsonDecoder<bool> {
  static JsonResult<bool> decode(const nlohmann::json& json) { return decodeJsonBool(json); }
};
template <>
struct JsonDecoder<double> {
  static JsonResult<double> decode(const nlohmann::json& json) { return decodeJsonNumber(json); }
};
template <>
struct JsonDecoder<Timestamp> {
  static JsonResult<Timestamp> decode(const nlohmann::json& json) { return decodeJsonDate(json); }
};
template <>
struct JsonDecoder<Uuid> {
  static JsonResult<Uuid> decode(const nlohmann::json& json) { return decodeJsonUuid(json); }
};

template <typename T>
  requires std::integral<T> && (!std::same_as<T, bool>)
struct JsonDecoder<T> {
  static JsonResult<T> decode(const nlohmann::json& json) {
    using Wide = std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>;
    auto wide = std::is_signed_v<T> ? JsonResult<Wide>(decodeJsonInt64(json)) : JsonResult<Wide>(decodeJsonUInt64(json));
    if (!wide) {
      return std::unexpected(wide.error());
    }
    if (*wide < static_cast<Wide>(std::numeric_limits<T>::min()) ||
        *wide > static_cast<Wide>(std::numeric_limits<T>::max())) {
      return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::valueOutOfRange, {}, {}, {}});
    }
    return static_cast<T>(*wide);
  }
};

template <RawValueEnum E>
struct JsonDecoder<E> {
  static JsonResult<E> decode(const nlohmann::json& json) { return decodeJsonRawValue<E>(json); }
};

template <typename T>
  requires requires(const nlohmann::json& json) {
    { T::fromJson(json) } -> std::same_as<JsonResult<T>>;
  }
struct JsonDecoder<T> {
  static JsonResult<T> decode(const nlohmann::json& json) { return T::fromJson(json); }
};

template <typename T>
struct JsonDecoder<std::vector<T>> {
  static JsonResult<std::vector<T>> decode(const nlohmann::json& json) {
    return decodeJsonArray(json, JsonDecoder<T>::decode);
  }
};

// Reads the fields of one JSON object into a record without a check after every field. The first
// failure sticks: later reads do nothing and give a default value, and error() names the failure
// with its key path. A key holding null counts as missing; unknown keys are ignored.
//
//   JsonRecordReader fields(json);
//   auto path = fields.fileName("path");
//   auto reason = fields.required<ScanUnreadableReason>("reason");
//   auto mechanism = fields.optional<ScanUnreadableDenialMechanism>("denialMechanism");
//   if (fields.failed()) return std::unexpected(*fields.error());
class JsonRecordReader {
 public:
  // Not an object: the reader fails at once with wrongType.
  explicit JsonRecordReader(const nlohmann::json& json) {
    auto object = JsonObjectReader::of(json);
    if (object) {
      object_ = *object;
    } else {
      error_ = object.error();
    }
  }

  template <std::default_initializable T>
  T required(std::string_view key) {
    return required(key, JsonDecoder<T>::decode);
  }

  // With a decoder of its own (json -> JsonResult<T>), for a field read some other way.
  template <typename Decode>
  auto required(std::string_view key, Decode decode) {
    using T = typename std::invoke_result_t<Decode, const nlohmann::json&>::value_type;
    if (failed()) {
      return T{};
    }
    return take(object_->required(key, decode));
  }

  template <typename T>
  std::optional<T> optional(std::string_view key) {
    return optional(key, JsonDecoder<T>::decode);
  }

  template <typename Decode>
  auto optional(std::string_view key, Decode decode) {
    using T = typename std::invoke_result_t<Decode, const nlohmann::json&>::value_type;
    if (failed()) {
      return std::optional<T>{};
    }
    return take(object_->optional(key, decode));
  }

  // The value under `key`, or `fallback` when the key is absent.
  template <typename T>
  T orDefault(std::string_view key, T fallback) {
    if (failed() || object_->find(key) == nullptr) {
      return fallback;
    }
    return required(key, JsonDecoder<T>::decode);
  }

  // File names and paths, read back to their exact bytes (FileNameJson.h).
  std::string fileName(std::string_view key) { return failed() ? std::string() : take(readFileName(*object_, key)); }
  std::optional<std::string> optionalFileName(std::string_view key) {
    return failed() ? std::nullopt : take(readOptionalFileName(*object_, key));
  }
  std::vector<std::string> fileNames(std::string_view key) {
    return failed() ? std::vector<std::string>() : take(readFileNames(*object_, key));
  }

  // The raw value under `key` (nullptr when missing, null, or the reader has failed).
  const nlohmann::json* find(std::string_view key) const { return failed() ? nullptr : object_->find(key); }

  // Records a failure found by the record's own checks; an earlier failure is kept.
  void fail(JsonDecodeError error) {
    if (!failed()) {
      error_ = std::move(error);
    }
  }

  bool failed() const noexcept { return error_.has_value(); }
  const std::optional<JsonDecodeError>& error() const noexcept { return error_; }

 private:
  template <typename T>
  T take(JsonResult<T> result) {
    if (!result) {
      error_ = std::move(result.error());
      return T{};
    }
    return std::move(*result);
  }

  std::optional<JsonObjectReader> object_;
  std::optional<JsonDecodeError> error_;
};

}  // namespace quorrel
