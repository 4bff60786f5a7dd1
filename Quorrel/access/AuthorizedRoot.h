#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/json/JsonReader.h"

namespace quorrel {

// The live value of one granted folder or volume.
struct AuthorizedRoot {
  // The stable identity of a grant: "resource:" and the granted item's resource identity, or
  // "grant:" and a UUID when the item had none. Ordered as text, byte by byte.
  struct ID {
    std::string rawValue;

    // A bare JSON string.
    nlohmann::json toJson() const { return rawValue; }
    static JsonResult<ID> fromJson(const nlohmann::json& json);

    friend auto operator<=>(const ID&, const ID&) = default;
  };

  // `url` is standardised here, whatever form it comes in.
  AuthorizedRoot(ID id, std::string url, std::string displayName, std::optional<std::string> resourceIdentity);

  ID id;
  std::string url;  // the granted path
  std::string displayName;
  std::optional<std::string> resourceIdentity;  // the granted item's identity, when known

  friend bool operator==(const AuthorizedRoot&, const AuthorizedRoot&) = default;
};

}  // namespace quorrel

template <>
struct std::hash<quorrel::AuthorizedRoot::ID> {
  std::size_t operator()(const quorrel::AuthorizedRoot::ID& id) const noexcept {
    return std::hash<std::string>{}(id.rawValue);
  }
};
