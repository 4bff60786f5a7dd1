#pragma once

#include "Quorrel/cliservice/QuorrelCLICommandHandling.h"

namespace quorrel {

// The commands as the headless service answers them: it serves "health" (the service answers
// that itself) and refuses every other command with "command_unavailable" and a sentence
// naming the command, since their handlers live in the app. Never a success it cannot back.
class HeadlessCommandHandlers final : public QuorrelCLICommandHandling {
 public:
  static constexpr std::string_view unavailableCode = "command_unavailable";

  void handle(QuorrelCLICommand command, const QuorrelCLIRequest& request, std::stop_token cancelled,
              QuorrelCLIReply reply) override;
};

}  // namespace quorrel
