/*
 * Decides whether a test harness hosts the process, from two facts read once.
 */
#include "Quorrel/app/TestHarness.h"

#include <cstdlib>
#include <string>

#include "Quorrel/app/UITestLaunchConfiguration.h"

namespace quorrel {

bool runsUnderTestHarness(bool hasUITestConfiguration, bool harnessVariableIsSet) {
  return !hasUITestConfiguration && harnessVariableIsSet;
}

bool isRunningUnderTestHarness() {
  // The first answer is kept, so later environment changes have no effect. A variable set to empty
  // text still counts as set.
  static const bool isUnderHarness = runsUnderTestHarness(
      UITestLaunchConfiguration::isPresentInEnvironment(),
      std::getenv(std::string(kTestHarnessVariable).c_str()) != nullptr);
  return isUnderHarness;
}

}  // namespace quorrel
