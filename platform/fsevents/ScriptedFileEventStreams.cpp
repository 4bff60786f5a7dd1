/*
 * Streams made by the factory share one mutex-guarded script, and start() makes the calling stream
 * the live one. deliver() and fail() then call that stream's handlers directly, on the caller's
 * thread and with the mutex held. A handler must therefore not call back into the script or the
 * stream, since the mutex is not recursive.
 */
#include "platform/fsevents/ScriptedFileEventStreams.h"

#include <utility>

#include "platform/fsevents/FileEventIds.h"

namespace quorrel {

class ScriptedFileEventStreams::Stream final : public FileEventStream {
 public:
  Stream(std::shared_ptr<ScriptedFileEventStreams> owner, FileEventStreamOptions options)
      : owner_(std::move(owner)), options_(std::move(options)) {}
  // A stream already stopped by hand is no longer live, so this second stop() counts nothing.
  ~Stream() override { stop(); }

  std::expected<void, FileEventStreamError> start(BatchHandler onBatch, FailureHandler onFailure) override {
    std::lock_guard lock(owner_->mutex_);
    owner_->lastOptions_ = options_;
    // Taking the error out makes it fail one start only: the next succeeds unless failNextStart()
    // is called again. The options are recorded even for a failed start, while the live stream
    // stays as it was.
    if (auto failure = std::exchange(owner_->startFailure_, std::nullopt)) {
      return std::unexpected(std::move(*failure));
    }
    onBatch_ = std::move(onBatch);
    onFailure_ = std::move(onFailure);
    owner_->live_ = this;
    return {};
  }

  void stop() override {
    std::lock_guard lock(owner_->mutex_);
    // A stream that never started, or that a later start() replaced, is not live, so stopping it
    // neither ends the current one nor raises the count.
    if (owner_->live_ == this) {
      owner_->live_ = nullptr;
      owner_->stoppedCount_ += 1;
    }
  }

  std::size_t watchCount() const override { return 1; }

  bool provokeLivenessEvent() override {
    std::lock_guard lock(owner_->mutex_);
    if (owner_->live_ != this) {
      return false;
    }
    // Counted even when the scripted answer is false.
    owner_->livenessProbeCount_ += 1;
    return owner_->answersLivenessProbes_;
  }

  void watchFolder(std::string_view path, int /*descriptor*/) override {
    std::lock_guard lock(owner_->mutex_);
    if (owner_->live_ == this) {
      owner_->watchedFolders_.emplace_back(path);
    }
  }

  BatchHandler onBatch_;
  FailureHandler onFailure_;

 private:
  std::shared_ptr<ScriptedFileEventStreams> owner_;
  FileEventStreamOptions options_;
};

std::shared_ptr<ScriptedFileEventStreams> ScriptedFileEventStreams::make() {
  // The constructor is private, out of std::make_shared's reach.
  return std::shared_ptr<ScriptedFileEventStreams>(new ScriptedFileEventStreams());
}

FileEventStreamFactory ScriptedFileEventStreams::factory() {
  // Each stream shares ownership of the script, so the mutex its destructor locks still exists
  // after the test lets go of its own pointer.
  return [self = shared_from_this()](FileEventStreamOptions options) -> std::unique_ptr<FileEventStream> {
    return std::make_unique<Stream>(self, std::move(options));
  };
}

void ScriptedFileEventStreams::failNextStart(FileEventStreamError error) {
  std::lock_guard lock(mutex_);
  startFailure_ = std::move(error);
}

bool ScriptedFileEventStreams::deliver(std::vector<FileEvent> events) {
  // Handlers run under the lock, so a stop() that returned has none running.
  std::lock_guard lock(mutex_);
  if (live_ == nullptr) {
    return false;
  }
  for (FileEvent& event : events) {
    event.id = FileEventIds::next();
  }
  live_->onBatch_(std::move(events));
  return true;
}

bool ScriptedFileEventStreams::fail(FileEventStreamError error) {
  std::lock_guard lock(mutex_);
  if (live_ == nullptr) {
    return false;
  }
  live_->onFailure_(std::move(error));
  return true;
}

void ScriptedFileEventStreams::answerLivenessProbes(bool provoked) {
  std::lock_guard lock(mutex_);
  answersLivenessProbes_ = provoked;
}

std::size_t ScriptedFileEventStreams::livenessProbeCount() const {
  std::lock_guard lock(mutex_);
  return livenessProbeCount_;
}

std::size_t ScriptedFileEventStreams::stoppedCount() const {
  std::lock_guard lock(mutex_);
  return stoppedCount_;
}

bool ScriptedFileEventStreams::isLive() const {
  std::lock_guard lock(mutex_);
  return live_ != nullptr;
}

std::optional<FileEventStreamOptions> ScriptedFileEventStreams::lastOptions() const {
  std::lock_guard lock(mutex_);
  return lastOptions_;
}

std::vector<std::string> ScriptedFileEventStreams::watchedFolders() const {
  std::lock_guard lock(mutex_);
  return watchedFolders_;
}

}  // namespace quorrel
