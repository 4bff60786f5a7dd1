#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Quorrel/cliservice/QuorrelCLICommandHandling.h"
#include "Quorrel/cliservice/QuorrelCLIFastState.h"
#include "core/cliprotocol/QuorrelCLIInstanceIdentity.h"
#include "core/cliprotocol/QuorrelCLIRequest.h"
#include "core/cliprotocol/QuorrelCLIResponse.h"
#include "platform/dispatch/Clock.h"

namespace quorrel {

// Turns one request body into one reply: checks that it is a request of our protocol version
// that proves this launch's secret, answers "health" and the refusals itself from settings
// readable on any thread, and hands every other command to the router. Holds no mutable state;
// called from the listener's thread.
class QuorrelCLIConnectionProcessor {
 public:
  // Answers one request, later and from any thread; `cancelled` is requested when the client
  // went away.
  using Router = std::function<void(QuorrelCLIRequest, std::stop_token cancelled, QuorrelCLIReply)>;
  using FastStateProvider = std::function<QuorrelCLIFastState()>;
  // Called once per health reply, after it is built, with the seconds building it took.
  using HealthObserver = std::function<void(double elapsedSeconds)>;

  QuorrelCLIConnectionProcessor(std::string authorization, QuorrelCLIInstanceIdentity instance, Router router,
                                FastStateProvider fastState, HealthObserver healthObserver, const Clock& clock);

  // Replies at once to health and to a body that is empty, not a request, of another version or
  // without the proof of the secret for `port`, the listener's; routes everything else. Every
  // reply to a proven request carries this instance and the proof of its nonce; a refusal before
  // that carries nothing about the app, since anyone may have asked. True when the request was
  // proven.
  bool process(std::string_view body, std::uint16_t port, std::stop_token cancelled, QuorrelCLIReply reply) const;

  const QuorrelCLIInstanceIdentity& instance() const { return instance_; }

 private:
  QuorrelCLIResponse healthResponse(const QuorrelCLIRequest& request) const;

  std::string authorization_;
  QuorrelCLIInstanceIdentity instance_;
  Router router_;
  FastStateProvider fastState_;
  HealthObserver healthObserver_;
  const Clock& clock_;
};

}  // namespace quorrel
