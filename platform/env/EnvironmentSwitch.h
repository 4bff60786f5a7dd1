#pragma once

#include <mutex>
#include <string_view>

namespace quorrel {

// An on/off setting taken from an environment variable, read once per process on first use (safe
// under concurrent first use) and cached. Meant as a namespace-scope or function-local static:
//   constinit EnvironmentSwitch profiling{"QUORREL_PROFILE"};
class EnvironmentSwitch {
 public:
  explicit constexpr EnvironmentSwitch(const char* name) noexcept : name_(name) {}
  EnvironmentSwitch(const EnvironmentSwitch&) = delete;
  EnvironmentSwitch& operator=(const EnvironmentSwitch&) = delete;

  bool isOn() const;

  // The rule: on for exactly "1" or, ignoring ASCII case, "true"; off for everything else,
  // including an unset variable (read as "").
  static bool valueIsOn(std::string_view value) noexcept;

 private:
  const char* name_;
  mutable std::once_flag once_;
  mutable bool on_ = false;
};

}  // namespace quorrel
