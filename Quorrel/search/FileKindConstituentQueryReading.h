#pragma once

#include <nlohmann/json.hpp>

#include "Quorrel/search/FileKindConstituentQuery.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// The reading half of a file-kind list query's JSON form. Every key but "include" is required;
// an absent or null "include" is no filter. A whole-scan scope ignores any "path". Reading never
// validates: `validationErrors` is the separate step.
JsonResult<FileKindConstituentScope> readFileKindConstituentScope(const nlohmann::json& json);
JsonResult<FileKindConstituentQuery> readFileKindConstituentQuery(const nlohmann::json& json);

}  // namespace quorrel
