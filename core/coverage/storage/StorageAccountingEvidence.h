#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/coverage/storage/StorageAccountingEvidenceLevel.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// One finding of a storage accounting: a stable code, its level, an English title and detail for
// people, and the byte figure it is about, if any. Lists of them keep their order.
struct StorageAccountingEvidence {
  std::string code;
  StorageAccountingEvidenceLevel level = StorageAccountingEvidenceLevel::information;
  std::string title;
  std::string detail;
  std::optional<std::int64_t> amountBytes;

  // {"code", "level", "title", "detail"} and "amountBytes" when present.
  nlohmann::ordered_json toJson() const;
  static std::expected<StorageAccountingEvidence, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const StorageAccountingEvidence&, const StorageAccountingEvidence&) = default;
};

}  // namespace quorrel
