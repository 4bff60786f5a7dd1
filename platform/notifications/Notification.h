#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorrel {

// One value of a notification's user information.
using NotificationValue = std::variant<bool, std::int64_t, double, std::string, std::vector<std::string>>;
using NotificationUserInfo = std::map<std::string, NotificationValue>;

// A named announcement with optional user information ("rate" = "slow") and, optionally, the
// identifier of whoever caused it, so that the poster can recognise and skip its own.
struct Notification {
  std::string name;
  NotificationUserInfo userInfo;
  std::optional<std::string> object;

  // The value under `key` when it is of type T; nothing when absent or of another type.
  template <typename T>
  std::optional<T> value(const std::string& key) const {
    auto found = userInfo.find(key);
    if (found == userInfo.end()) {
      return std::nullopt;
    }
    const T* typed = std::get_if<T>(&found->second);
    return typed ? std::optional<T>(*typed) : std::nullopt;
  }

  friend bool operator==(const Notification&, const Notification&) = default;
};

}  // namespace quorrel
