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

// What a decoder (json -> JsonResult<T>) gives: T.
template <typename Decode>
using JsonDecoded = typename std::invoke_result_t<const Decode&, const nlohmann::json&>::value_type;

// Reads the fields of one JSON object into a record without a check after every field. The first
// failure sticks: later reads do nothing and give a default value, and error() names the failure
// with its key path. A key holding null counts as missing; unknown keys are ignored. Read the
// fields in a braced initialiser or one statement after another (never as the arguments of one
// call, whose order is unspecified), so the failure reported is the first in reading order.
//
//   JsonRecordReader fields(json);
//   Observation observation{fields.fileName("path"), fields.required<ScanUnreadableReason>("reason"),
//                           fields.optional<ScanUnreadableDenialMechanism>("denialMechanism")};
//   if (fields.failed()) return std::unexpected(*fields.error());
class JsonRecordReader {
 public:
  // Not an object: the reader fails at once with wrongType.
  explicit JsonRecordReader(const nlohmann::json& json);
  // The reader keeps a pointer into the object: it must outlive the reader.
  explicit JsonRecordReader(nlohmann::json&&) = delete;

  // missingKey when the key is absent. A type with no default value (a record that exists only
  // once its checks pass) comes back in an optional, empty only when the reader has failed.
  template <typename T>
  auto required(std::string_view key) {
    std::optional<T> value = read<T>(key);
    if constexpr (std::default_initializable<T>) {
      return value ? std::move(*value) : T{};
    } else {
      return value;
    }
  }

  // Nothing when the key is absent.
  template <typename T>
  std::optional<T> optional(std::string_view key) {
    return find(key) == nullptr ? std::nullopt : read<T>(key);
  }

  // `fallback` when the key is absent.
  template <typename T>
  T orDefault(std::string_view key, T fallback) {
    if (find(key) == nullptr) {
      return fallback;
    }
    return read<T>(key).value_or(std::move(fallback));
  }

  // required and optional with a decoder of one's own (json -> JsonResult<T>) in place of T's: for
  // a value whose reading needs more than its JSON, such as a limit on nesting. The result is
  // empty when the reader has failed (and, for optionalWith, when the key is absent).
  template <typename Decode>
  std::optional<JsonDecoded<Decode>> requiredWith(std::string_view key, const Decode& decode) {
    return readWith(key, decode);
  }
  template <typename Decode>
  std::optional<JsonDecoded<Decode>> optionalWith(std::string_view key, const Decode& decode) {
    return find(key) == nullptr ? std::nullopt : readWith(key, decode);
  }

  // File names and paths, read back to their exact bytes (FileNameJson.h has the form).
  std::string fileName(std::string_view key);
  std::optional<std::string> optionalFileName(std::string_view key);
  std::vector<std::string> fileNames(std::string_view key);

  bool failed() const noexcept { return error_.has_value(); }
  const std::optional<JsonDecodeError>& error() const noexcept { return error_; }

 private:
  // The value under `key`, or nullptr when it is missing or null or the reader has failed.
  const nlohmann::json* find(std::string_view key) const;
  void fail(JsonDecodeError error);

  template <typename T>
  std::optional<T> read(std::string_view key) {
    return readWith(key, JsonDecoder<T>::decode);
  }

  template <typename Decode>
  std::optional<JsonDecoded<Decode>> readWith(std::string_view key, const Decode& decode) {
    if (failed()) {
      return std::nullopt;
    }
    const nlohmann::json* value = find(key);
    if (value == nullptr) {
      fail(JsonDecodeError{JsonDecodeErrorCode::missingKey, std::string(key), {}, {}});
      return std::nullopt;
    }
    auto decoded = decode(*value);
    if (!decoded) {
      fail(decoded.error().inside(key));
      return std::nullopt;
    }
    return std::move(*decoded);
  }

  // The name under `key` with its exact bytes applied, if any.
  std::optional<std::string> readFileName(std::string_view key);
  // The bytes a base64 value under `keyPath` holds.
  std::optional<std::string> exactBytes(const nlohmann::json& value, const std::string& keyPath);

  const nlohmann::json* object_ = nullptr;
  std::optional<JsonDecodeError> error_;
};

}  // namespace quorrel
