/*
 * Admits a JSON value by its outer type alone: an empty object passes, null or an array yields
 * wrongType.
 */
#include "core/documents/savedscan/StorageAccountingJson.h"

namespace quorrel {

JsonResult<StorageAccountingJson> StorageAccountingJson::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::wrongType, {}, {}, {}});
  }
  return StorageAccountingJson{json};
}

}  // namespace quorrel
