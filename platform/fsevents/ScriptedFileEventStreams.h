#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/fsevents/FileEventStream.h"

namespace quorrel {

// A file-event stream that a test drives: it hands out streams bound to itself and delivers the
// events and failures the test scripts, on the test's thread. One stream at a time is live.
class ScriptedFileEventStreams : public std::enable_shared_from_this<ScriptedFileEventStreams> {
 public:
  static std::shared_ptr<ScriptedFileEventStreams> make();

  // The factory to hand to the code under test.
  FileEventStreamFactory factory();

  // The next start fails with this error.
  void failNextStart(FileEventStreamError error);
  // Delivers one batch to the live stream, stamping fresh event ids; false when none is live.
  bool deliver(std::vector<FileEvent> events);
  // Reports a failure of the live stream; false when none is live.
  bool fail(FileEventStreamError error);
  // What the live stream's provokeLivenessEvent() answers (false unless set); the test delivers
  // the provoked event itself, or leaves it out.
  void answerLivenessProbes(bool provoked);
  std::size_t livenessProbeCount() const;

  std::size_t stoppedCount() const;
  bool isLive() const;
  std::optional<FileEventStreamOptions> lastOptions() const;
  // The folders handed to the live stream's watchFolder(), in order.
  std::vector<std::string> watchedFolders() const;

 private:
  class Stream;
  ScriptedFileEventStreams() = default;

  mutable std::mutex mutex_;
  std::optional<FileEventStreamError> startFailure_;
  Stream* live_ = nullptr;
  std::size_t stoppedCount_ = 0;
  std::optional<FileEventStreamOptions> lastOptions_;
  std::vector<std::string> watchedFolders_;
  bool answersLivenessProbes_ = false;
  std::size_t livenessProbeCount_ = 0;
};

}  // namespace quorrel
