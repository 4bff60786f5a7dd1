#include "Quorrel/crashloop/ScanCrashLoopWarningModel.h"

#include <algorithm>
#include <vector>

#include "platform/format/DisplayText.h"
#include "platform/text/LocalizedInteger.h"

namespace quorrel {
namespace {

std::string crashLoopConcurrentParagraph(const std::vector<ScanCrashLoopTarget>& targets) {
  std::string labels;
  const std::size_t shown = std::min(targets.size(), ScanCrashLoopWarningModel::kMaximumConcurrentLabels);
  for (std::size_t index = 0; index < shown; ++index) {
    labels += (index == 0 ? "" : ", ") + displayedName(targets[index].displayLabel);
  }
  return "Other scans were active in the most recent session: " + labels +
         ". Quorrel cannot determine which concurrent scan was responsible.";
}

}  // namespace

ScanCrashLoopWarningModel ScanCrashLoopWarningModel::forBlock(const ScanCrashLoopBlock& block) {
  const ScanCrashLoopIncident* newest = block.incidents.empty() ? nullptr : &block.incidents.back();
  const bool hasPath = newest != nullptr && newest->lastObservedPath.has_value();
  const bool hasError = newest != nullptr && newest->lastObservedErrorMessage.has_value();
  // The seven days are fixed text: the window is a setting the user never sees.
  // Names, the path and the error come from the disk: shown through the display helper, so that
  // a line feed in a file name or a bidi override in a label cannot rewrite the warning.
  std::string text = "Quorrel ended unexpectedly in " + localizedInteger(block.abnormalSessionCount) +
                     " sessions during the last 7 days while " + displayedName(block.target.displayLabel) +
                     " was being scanned. This does not prove that the location or last item caused the exits.";
  text += "\n\nLast item observed:\n";
  text += hasPath ? displayedName(*newest->lastObservedPath) : "No item path was available.";
  text += "\n\nLast recorded scan error:\n";
  text += hasError ? escapedForDisplay(*newest->lastObservedErrorMessage)
                   : "No scan error was recorded before the app exited.";
  if (!block.concurrentTargets.empty()) {
    text += "\n\n" + crashLoopConcurrentParagraph(block.concurrentTargets);
  }
  text += "\n\nKeep the scan paused, allow one attempt, or review the local evidence in Safety settings.";
  return {std::move(text)};
}

ScanCrashLoopWarningDecision ScanCrashLoopWarningModel::decision(std::optional<std::size_t> buttonIndex) {
  switch (buttonIndex.value_or(0)) {
    case 1: return ScanCrashLoopWarningDecision::tryOnce;
    case 2: return ScanCrashLoopWarningDecision::reviewSafetySettings;
    default: return ScanCrashLoopWarningDecision::keepPaused;
  }
}

}  // namespace quorrel
