#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorrel {

// Writes `value` under `key` when it is present and leaves the key out otherwise: our JSON forms
// omit absent values rather than writing null.
template <typename Json, typename T>
void setIfPresent(Json& json, std::string_view key, const std::optional<T>& value) {
  if (value) {
    json[key] = *value;
  }
}

}  // namespace quorrel
