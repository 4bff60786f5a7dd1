#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace quorrel {

// Lets at most one physical read of a scan root's metadata run at a time, counting a read that
// outlived its deadline until it really returns: its holder releases it from the read's physical
// completion, on whatever thread that is.
class RootMetadataPhysicalAccessGate {
 public:
  // The generation now held, or nothing while another read still holds the gate.
  std::optional<std::uint64_t> tryAcquire();
  // Releases the gate when `generation` still holds it; otherwise nothing.
  void release(std::uint64_t generation);
  bool isHeld() const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t generation_ = 0;
  std::optional<std::uint64_t> activeGeneration_;
};

}  // namespace quorrel
