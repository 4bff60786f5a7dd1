// The analytics, diagnostics export and update status commands of QuorrelCLICommandHandlers.

#include <utility>

#include "Quorrel/cliservice/QuorrelCLIAnalyticsPayloads.h"
#include "Quorrel/cliservice/QuorrelCLICommandHandlers.h"

namespace quorrel {
namespace {

using Command = QuorrelCLICommand;

// Used when the bundle has no value for a key, so that version and build both hold text in the
// export.
constexpr std::string_view kUnknownVersion = "development";

// Why an enable after which collection is still off is refused: the choice is stored, but a
// success would tell a script that collection runs.
struct NotEnabled {
  // Both views point at string literals, which live as long as the program, so the struct can be
  // returned by value.
  std::string_view message;
  std::string_view remediation;
};

// A missing permission is named first, because the user can settle it by reading the disclosure.
// With permission given, what remains is that the service did not switch on.
NotEnabled notEnabled(bool permitted) {
  if (!permitted) {
    return {"Analytics collection stays off: Quorrel collects nothing until its privacy disclosure has been shown. "
            "Your choice to enable it is kept.",
            "Open Feature Guide\u2026 in Quorrel's menu and read \"Privacy and usage sharing\": collection starts once "
            "it has been shown."};
  }
  return {"Analytics collection stays off: the analytics service did not switch it on. Your choice to enable it is "
          "kept.",
          "Check `quorrel analytics status --json`, then retry."};
}

}  // namespace

void QuorrelCLICommandHandlers::analyticsCommand(Command command, const QuorrelCLIRequest& request,
                                                 QuorrelCLIReply reply) {
  const std::shared_ptr<QuorrelCLIAnalyticsRouting> router = dependencies_.analytics;
  // This check covers all five commands: analyticsSnapshotReply dereferences the router without
  // one and relies on being reached through here.
  if (!router) {
    reply(refusal(request.requestID, "analytics_unavailable", "analytics service is unavailable"));
    return;
  }
  using RoutedAction = void (QuorrelCLIAnalyticsRouting::*)(Reply<void>);
  // Stays null for the commands that only read; that is what sends them straight to the snapshot
  // below.
  RoutedAction action = nullptr;
  std::string code;
  switch (command) {
    case Command::analyticsEnable:
      action = &QuorrelCLIAnalyticsRouting::enableCollection;
      code = "analytics_enabled";
      break;
    case Command::analyticsDisable:
      action = &QuorrelCLIAnalyticsRouting::disableCollection;
      code = "analytics_disabled";
      break;
    case Command::analyticsClearLocalHistory:
      action = &QuorrelCLIAnalyticsRouting::clearLocalHistory;
      code = "analytics_history_cleared";
      break;
    case Command::analyticsInspect:
      code = "analytics_inspect";
      break;
    // Of the commands that handle sends here, only analyticsStatus ends up in this branch.
    default:
      code = "analytics_status";
      break;
  }
  if (!action) {
    analyticsSnapshotReply(command, request, std::move(code), std::move(reply));
    return;
  }
  // The snapshot is taken once the action is done, so the reply shows its effect.
  ((*router).*
   action)([weak = weak_from_this(), command, request, code = std::move(code), reply = std::move(reply)]() mutable {
    if (const auto self = weak.lock()) {
      self->analyticsSnapshotReply(command, request, std::move(code), std::move(reply));
    }
  });
}

void QuorrelCLICommandHandlers::analyticsSnapshotReply(Command command, const QuorrelCLIRequest& request,
                                                       std::string code, QuorrelCLIReply reply) {
  // Everything the callback needs is worked out now and captured by value, so it touches neither
  // this object nor the request. State and limit have an effect only for analyticsInspect.
  const bool listsRecords = command == Command::analyticsInspect;
  const auto state = request.analyticsState.value_or(QuorrelCLIAnalyticsRecordState::all);
  const std::int64_t limit = request.analyticsLimit.value_or(QuorrelCLIAnalyticsPayloads::defaultRecordLimit);
  const bool enabling = command == Command::analyticsEnable;
  // For an enable, this is read after the router has finished the action and before the snapshot
  // is requested. It only chooses the wording of a refusal; whether there is one depends on the
  // snapshot.
  const bool permitted = dependencies_.analytics->collectionPermitted();
  dependencies_.analytics->inspectionSnapshot(
      [requestID = request.requestID, code = std::move(code), listsRecords, state, limit, enabling, permitted,
       reply = std::move(reply)](AnalyticsInspectionSnapshot inspected) mutable {
        // For example, an enable whose snapshot says disabled, with permission false, is refused
        // with the disclosure text. The same snapshot after analyticsStatus gives an ok reply,
        // since being off is a valid answer there.
        if (enabling && !inspected.enabled) {
          const NotEnabled why = notEnabled(permitted);
          reply(refusal(requestID, "analytics_not_enabled", std::string(why.message), std::string(why.remediation)));
          return;
        }
        QuorrelCLIResponse response = success(requestID, std::move(code));
        response.analytics = QuorrelCLIAnalyticsPayloads::snapshot(inspected);
        if (listsRecords) {
          response.analyticsRecords = QuorrelCLIAnalyticsPayloads::records(inspected, state, limit);
        }
        reply(std::move(response));
      });
}

void QuorrelCLICommandHandlers::diagnosticsExport(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  // Answered whatever the developer diagnostics setting, which only decides what the payload holds.
  QuorrelCLIPrivacySafeDiagnostics payload = dependencies_.coordinator->diagnosticsExportPayload(diagnosticsEnabled());
  // Shared by the paths with and without analytics, so both fill in the payload alike. The bundle
  // is captured as a plain pointer and must outlive the wait for the snapshot.
  auto finish = [requestID = request.requestID, bundle = dependencies_.bundle, reply = std::move(reply)](
                    QuorrelCLIPrivacySafeDiagnostics exported,
                    std::optional<QuorrelCLIAnalyticsSnapshot> analytics) mutable {
    exported.analytics = std::move(analytics);
    exported.appVersion = bundle->stringValue("CFBundleShortVersionString").value_or(std::string(kUnknownVersion));
    exported.appBuild = bundle->stringValue("CFBundleVersion").value_or(std::string(kUnknownVersion));
    QuorrelCLIResponse response = answer(requestID, true, "diagnostics_export");
    response.diagnosticsExport = std::move(exported);
    reply(std::move(response));
  };
  // A missing router is no refusal here, unlike in analyticsCommand: the export is sent at once
  // with its analytics field empty.
  if (!dependencies_.analytics) {
    finish(std::move(payload), std::nullopt);
    return;
  }
  // The payload was collected before this call and moves into the callback, so the coordinator's
  // part dates from the request and the analytics part from the router's answer.
  dependencies_.analytics->inspectionSnapshot(
      [payload = std::move(payload), finish = std::move(finish)](AnalyticsInspectionSnapshot inspected) mutable {
        finish(std::move(payload), QuorrelCLIAnalyticsPayloads::snapshot(inspected));
      });
}

// The status is at hand, so the reply goes out before this method returns. It is built by success
// and thus carries no refresh rate.
void QuorrelCLICommandHandlers::updatesStatus(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  QuorrelCLIResponse response = success(request.requestID, "updates_status");
  response.updates = dependencies_.coordinator->softwareUpdates().commandLineStatus();
  reply(std::move(response));
}

}  // namespace quorrel
