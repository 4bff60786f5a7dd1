#pragma once

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/invariant/Invariant.h"

namespace quorrel {

// How a brokered blocking call ended.
enum class ScanIOOutcome {
  value,                  // the operation returned in time; its result is carried
  timedOut,               // the deadline passed first; the operation was abandoned
  cancelled,              // the caller was cancelled before the operation returned or started
  workerBudgetExhausted,  // never started: the broker was busy or no worker permit was free
};

constexpr std::string_view rawValue(ScanIOOutcome outcome) noexcept {
  switch (outcome) {
    case ScanIOOutcome::value: return "value";
    case ScanIOOutcome::timedOut: return "timed_out";
    case ScanIOOutcome::cancelled: return "cancelled";
    case ScanIOOutcome::workerBudgetExhausted: return "worker_budget_exhausted";
  }
  return "value";
}

// What every brokered call returns: the operation's result of type T (nothing for void), or why
// there is none.
template <class T>
class ScanIOResult {
 public:
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  // An outcome without a value.
  explicit ScanIOResult(ScanIOOutcome outcome) : outcome_(outcome) {
    requireInvariant(outcome != ScanIOOutcome::value, "a brokered result claimed a value it does not carry");
  }

  static ScanIOResult withValue(Value value = {}) { return ScanIOResult(std::move(value)); }

  ScanIOOutcome outcome() const { return outcome_; }
  bool hasValue() const { return outcome_ == ScanIOOutcome::value; }

  const Value& value() const& { return (requireValue(), *value_); }
  Value& value() & { return (requireValue(), *value_); }
  Value&& value() && { return (requireValue(), std::move(*value_)); }

 private:
  explicit ScanIOResult(Value value) : outcome_(ScanIOOutcome::value), value_(std::move(value)) {}

  void requireValue() const {
    requireInvariant(value_.has_value(), "read the value of a brokered call that carries none");
  }

  ScanIOOutcome outcome_;
  std::optional<Value> value_;
};

// A template of its own rather than a defaulted member, so that it is checked only where results
// are compared: Clang checks a defaulted comparison as soon as the class is made, which fails for
// values libstdc++ 12 cannot compare (an std::expected of an incomparable type).
template <class T>
bool operator==(const ScanIOResult<T>& left, const ScanIOResult<T>& right) {
  return left.outcome() == right.outcome() && (!left.hasValue() || left.value() == right.value());
}

}  // namespace quorrel
