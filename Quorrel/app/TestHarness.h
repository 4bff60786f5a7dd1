#pragma once

#include <string_view>

namespace quorrel {

// Set in the environment of a process hosted by our test harness (any value).
inline constexpr std::string_view kTestHarnessVariable = "QUORREL_TEST_HARNESS";

// Whether this process is hosted by the test harness, decided once: then the app starts
// quietly (no first window, the taskbar icon left alone, analytics without a service, no scan
// crash-loop protection, windows not brought to the front). A UI-test launch configuration
// wins over it.
bool isRunningUnderTestHarness();

// The rule: false with a UI-test configuration, else whether the harness variable is set.
bool runsUnderTestHarness(bool hasUITestConfiguration, bool harnessVariableIsSet);

}  // namespace quorrel
