#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "core/documents/baseline/BaselineDecodeError.h"
#include "platform/format/RawValueEnum.h"
#include "platform/fs/FileError.h"

namespace quorrel {

// The cases of GrowthBaselineLoadError, in declaration order.
enum class GrowthBaselineLoadErrorCode { cancelled, fileSystem, undecodable };

template <>
struct RawValueNames<GrowthBaselineLoadErrorCode> {
  static constexpr std::array<std::string_view, 3> names{"cancelled", "file_system", "undecodable"};
};

// Why a starting scan was not loaded: the load was cancelled (by its caller, or by an
// invalidation while it waited), the store's folder or the file could not be read, or the file is
// not a starting scan that can be read. The underlying error is passed on as it came.
struct GrowthBaselineLoadError {
  struct Cancelled {
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
  };

  // Alternatives in the order of GrowthBaselineLoadErrorCode.
  using Payload = std::variant<Cancelled, FileError, BaselineDecodeError>;

  Payload payload;

  static GrowthBaselineLoadError cancelled() { return {Cancelled{}}; }

  GrowthBaselineLoadErrorCode code() const noexcept { return static_cast<GrowthBaselineLoadErrorCode>(payload.index()); }
  // Stable snake_case code, such as "cancelled".
  std::string_view codeText() const noexcept { return rawValue(code()); }
  // A sentence for people.
  std::string message() const;

  friend bool operator==(const GrowthBaselineLoadError&, const GrowthBaselineLoadError&) = default;
};

}  // namespace quorrel
