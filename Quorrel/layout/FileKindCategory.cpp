/*
 * Decodes a category from its raw JSON string, reporting a non-string and an unknown name as
 * different errors.
 */
#include "Quorrel/layout/FileKindCategory.h"

#include <nlohmann/json.hpp>

namespace quorrel {

JsonResult<FileKindCategory> decodeFileKindCategory(const nlohmann::json& json) {
  if (!json.is_string()) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::wrongType, {}, {}, {}});
  }
  // get_ref throws on a non-string value, so the type check must come first.
  if (const auto category = fromRawValue<FileKindCategory>(json.get_ref<const std::string&>())) {
    return *category;
  }
  return std::unexpected(
      JsonDecodeError::rule(kUnknownFileKindCategoryCode, std::string(kUnknownFileKindCategoryMessage)));
}

}  // namespace quorrel
