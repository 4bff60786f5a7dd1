#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Writes `value` under `key` when it is present and leaves the key out otherwise: our JSON forms
// omit absent values rather than writing null.
template <typename Json, typename T>
void setIfPresent(Json& json, std::string_view key, const std::optional<T>& value) {
  if (value) {
    json[key] = *value;
  }
}

// The same for a record with its own JSON form (`toJson()`), written as a `Json` object.
template <typename Json, typename Record>
void setRecordIfPresent(Json& json, std::string_view key, const std::optional<Record>& record) {
  if (record) {
    json[key] = Json(record->toJson());
  }
}

// The same for an enumeration, written as its raw value.
template <typename Json, RawValueEnum E>
void setRawValueIfPresent(Json& json, std::string_view key, const std::optional<E>& value) {
  if (value) {
    json[key] = rawValue(*value);
  }
}

}  // namespace quorrel
