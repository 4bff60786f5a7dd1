#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The cases of BaselineEncodeError, in declaration order.
enum class BaselineEncodeErrorCode { treeTooDeep, tooManyChildren };

template <>
struct RawValueNames<BaselineEncodeErrorCode> {
  static constexpr std::array<std::string_view, 2> names{"tree_too_deep", "too_many_children"};
};

// Why a tree was not saved as a starting scan: it breaks a limit that the reader enforces, so the
// file could never be read back. Nothing is written in that case.
struct BaselineEncodeError {
  // An item lies more than `limit` levels below the root.
  struct TreeTooDeep {
    std::int64_t limit = 0;
    friend bool operator==(const TreeTooDeep&, const TreeTooDeep&) = default;
  };
  // The folder `folderName` (bytes) holds more than `limit` items.
  struct TooManyChildren {
    std::string folderName;
    std::uint64_t limit = 0;
    friend bool operator==(const TooManyChildren&, const TooManyChildren&) = default;
  };

  // Alternatives in the order of BaselineEncodeErrorCode.
  using Payload = std::variant<TreeTooDeep, TooManyChildren>;

  Payload payload;

  BaselineEncodeErrorCode code() const noexcept { return static_cast<BaselineEncodeErrorCode>(payload.index()); }
  std::string_view codeText() const noexcept { return rawValue(code()); }
  std::string message() const;

  friend bool operator==(const BaselineEncodeError&, const BaselineEncodeError&) = default;
};

}  // namespace quorrel
