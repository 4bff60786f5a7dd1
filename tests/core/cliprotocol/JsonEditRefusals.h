#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <span>

#include "platform/json/JsonDecodeError.h"

namespace quorrel::testing {

// One edit of a record's JSON form and the decode failure it must cause.
struct JsonEditRefusal {
  const char* pointer;
  nlohmann::json value;  // null: remove the key
  JsonDecodeErrorCode code;
};

// Applies each edit to its own copy of `json` and expects `decode` to refuse the result with the
// edit's code.
template <typename Decode>
void expectEachEditRefused(const nlohmann::json& json, std::span<const JsonEditRefusal> edits, Decode decode) {
  for (const JsonEditRefusal& edit : edits) {
    nlohmann::json changed = json;
    const nlohmann::json::json_pointer pointer(edit.pointer);
    if (edit.value.is_null()) {
      changed[pointer.parent_pointer()].erase(pointer.back());
    } else {
      changed[pointer] = edit.value;
    }
    const auto decoded = decode(changed);
    ASSERT_FALSE(decoded) << edit.pointer;
    EXPECT_EQ(decoded.error().code, edit.code) << edit.pointer << ": " << decoded.error().message();
  }
}

}  // namespace quorrel::testing
