/*
 * Answers both profiling switches from constant-initialized globals, so even another file's static
 * initializer may query them, and creates the aggregator on first use without ever deleting it.
 */
#include "core/index/tree/Instrumentation.h"

#include "platform/env/EnvironmentSwitch.h"

namespace quorrel {
namespace {

constinit EnvironmentSwitch profilingSwitch{"QUORREL_PROFILE"};
constinit EnvironmentSwitch detailSwitch{"QUORREL_PROFILE_DETAIL"};

}  // namespace

bool Instrumentation::isProfilingEnabled() { return profilingSwitch.isOn(); }

bool InstrumentationFlags::isDetailEnabled() { return detailSwitch.isOn(); }

InstrumentationAggregator& InstrumentationAggregator::shared() {
  static InstrumentationAggregator* aggregator = new InstrumentationAggregator;
  return *aggregator;
}

}  // namespace quorrel
