#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "core/scanner/ScanIOBroker.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// Runs `call` (a file-system call that may hang: the data folder or a listed folder may lie on a
// network volume) on a blocking-work thread under a deadline of `seconds`, and hands its value to
// `reply` on `replyQueue`, only while `owner` still lives. A call given up (deadline passed, no
// free worker) hands nothing.
template <class Owner, class Call, class Reply>
void callFileSystemForSettingsTab(const std::weak_ptr<Owner>& owner, Clock& clock, double seconds, Executor& replyQueue,
                                  Call call, Reply reply) {
  using Value = std::invoke_result_t<Call&>;
  // A broker per call, held by its answer: calls of one tab may overlap.
  const auto broker = std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(seconds), clock);
  broker->performThen(
      {}, [call = std::move(call)](const ScanIOControl&) mutable { return call(); }, replyQueue,
      [broker, owner, reply = std::move(reply)](ScanIOResult<Value> result) mutable {
        const std::shared_ptr<Owner> alive = owner.lock();
        if (!alive) {
          return;
        }
        reply(*alive, result.hasValue() ? std::optional<Value>(std::move(result).value()) : std::nullopt);
      });
}

}  // namespace quorrel
