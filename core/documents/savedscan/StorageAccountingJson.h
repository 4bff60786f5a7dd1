#pragma once

#include <nlohmann/json.hpp>

#include "platform/json/JsonReader.h"

namespace quorrel {

// The storage accounting of a saved scan's volume, held as the JSON object it is written as and
// passed through unchanged. Only its being an object is checked; the accounting record itself
// reads and checks its fields where it is used.
struct StorageAccountingJson {
  nlohmann::json object = nlohmann::json::object();

  // wrongType unless `json` is an object.
  static JsonResult<StorageAccountingJson> fromJson(const nlohmann::json& json);
  const nlohmann::json& toJson() const noexcept { return object; }

  friend bool operator==(const StorageAccountingJson&, const StorageAccountingJson&) = default;
};

}  // namespace quorrel
