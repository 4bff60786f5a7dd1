/*
 * The first isOn call reads the variable and caches the answer, so later changes to the
 * environment go unnoticed.
 */
#include "platform/env/EnvironmentSwitch.h"

#include <cstdlib>

namespace quorrel {

bool EnvironmentSwitch::isOn() const {
  std::call_once(once_, [this] {
    const char* value = std::getenv(name_);
    // A string_view must not be built from a null pointer, so an unset variable becomes an empty
    // view, which valueIsOn rejects by length.
    on_ = valueIsOn(value == nullptr ? std::string_view() : std::string_view(value));
  });
  return on_;
}

bool EnvironmentSwitch::valueIsOn(std::string_view value) noexcept {
  if (value == "1") {
    return true;
  }
  constexpr std::string_view kTrue = "true";
  if (value.size() != kTrue.size()) {
    return false;
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kTrue[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace quorrel
