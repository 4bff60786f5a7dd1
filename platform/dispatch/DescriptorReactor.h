#pragma once

#include "platform/dispatch/Executor.h"
#include "platform/dispatch/Task.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

namespace quorrel {

class DescriptorWatch;

// What a descriptor is watched for, and what it was found ready for: any mix of the bits.
// `hangUp` and `error` are reported whether asked for or not.
namespace DescriptorReadiness {
inline constexpr std::uint32_t readable = 0x1;
inline constexpr std::uint32_t writable = 0x2;
inline constexpr std::uint32_t priority = 0x4;  // out-of-band: a changed mount table, for one
inline constexpr std::uint32_t hangUp = 0x8;
inline constexpr std::uint32_t error = 0x10;
}  // namespace DescriptorReadiness

// One thread that waits on many descriptors at once (epoll) and runs each one's callback when it
// is ready, and runs posted tasks between them: the process's file-event streams, its mount table
// watch and its child processes share it instead of a thread each. Callbacks and tasks run one at
// a time, in no promised order between descriptors, so they must be short and must not block: they
// read what is ready and post the rest to their owner's queue. Timed work (a batch latency, a read
// deadline) schedules on a Clock and posts its firing here.
class DescriptorReactor final : public Executor {
 public:
  using Callback = std::function<void(std::uint32_t readiness)>;

  // The process's reactor. Never destroyed: watches may end until the process ends.
  static DescriptorReactor& shared();

  DescriptorReactor();
  // Ends the thread after the callback or task it is running; watches must have ended first.
  ~DescriptorReactor() override;
  DescriptorReactor(const DescriptorReactor&) = delete;
  DescriptorReactor& operator=(const DescriptorReactor&) = delete;

  // Runs `callback` on the reactor thread whenever `descriptor` is ready for some of `interest`,
  // again on each wait while it stays ready, until the returned watch ends. The caller keeps the
  // descriptor open at least that long. The errno when the descriptor cannot be watched (a plain
  // file, for one).
  std::expected<DescriptorWatch, int> watch(int descriptor, std::uint32_t interest, Callback callback);

  void post(Task task) override;
  // Runs `task` on the reactor thread and waits for it to end; at once when called there.
  void sync(Task task);
  // True on the reactor thread.
  bool isCurrent() const;

 private:
  friend class DescriptorWatch;
  struct State;

  std::shared_ptr<State> state_;
};

// The watch of one descriptor. Move-only; ends when destroyed or reset.
class DescriptorWatch {
 public:
  DescriptorWatch() = default;
  DescriptorWatch(DescriptorWatch&& other) noexcept;
  DescriptorWatch& operator=(DescriptorWatch&& other) noexcept;
  ~DescriptorWatch();

  // Ends the watch. Once it returns the callback is not running and never runs again, except when
  // called from that callback itself, which may end its own watch and then returns as usual. Never
  // end a watch under a lock its callback takes.
  void reset();
  // Watches for `interest` from now on (a connection switching from reading to writing, or
  // pausing with none).
  void setInterest(std::uint32_t interest);
  bool isActive() const { return state_ != nullptr; }

 private:
  friend class DescriptorReactor;
  DescriptorWatch(std::shared_ptr<DescriptorReactor::State> state, std::uint64_t id, int descriptor)
      : state_(std::move(state)), id_(id), descriptor_(descriptor) {}

  std::shared_ptr<DescriptorReactor::State> state_;
  std::uint64_t id_ = 0;
  int descriptor_ = -1;
};

}  // namespace quorrel
