#pragma once

#include <string>

namespace quorrel {

// How a scan ended: failed (with a sentence for people), completed or cancelled.
struct ScanCompletion {
  enum class Kind { failed, completed, cancelled };

  Kind kind = Kind::completed;
  std::string reason;  // only for failed

  static ScanCompletion failed(std::string reason) { return {Kind::failed, std::move(reason)}; }
  static ScanCompletion completed() { return {Kind::completed, {}}; }
  static ScanCompletion cancelled() { return {Kind::cancelled, {}}; }

  friend bool operator==(const ScanCompletion&, const ScanCompletion&) = default;
};

}  // namespace quorrel
