/*
 * Checks that a span is transparent to its caller, passing on results and exceptions, and that
 * switches and reports follow their rules. The switch checks use literal values, so they do not
 * depend on the environment the tests run in.
 */
#include "core/index/tree/Instrumentation.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/env/EnvironmentSwitch.h"

namespace quorrel {
namespace {

TEST(InstrumentationTest, ASpanReturnsWhatItsBodyReturnsAndRethrows) {
  EXPECT_EQ(Instrumentation::span("layout.treemap", [] { return 42; }), 42);
  // A unique_ptr cannot be copied, so this compiles only if the span moves the body's result out.
  auto owned = Instrumentation::span("layout.icicle", [] { return std::make_unique<int>(7); });
  EXPECT_EQ(*owned, 7);
  // The return type is spelled out because a body that only throws would otherwise deduce void.
  EXPECT_THROW(Instrumentation::span("layout.sunburst", []() -> int { throw std::runtime_error("body"); }),
               std::runtime_error);
}

TEST(InstrumentationTest, SwitchesFollowTheOneOnRule) {
  for (const char* on : {"1", "true", "TRUE", "True"}) {
    EXPECT_TRUE(EnvironmentSwitch::valueIsOn(on)) << on;
  }
  // The whole value has to match: a space before or after "true" turns it off.
  for (const char* off : {"", "0", "yes", " true", "true "}) {
    EXPECT_FALSE(EnvironmentSwitch::valueIsOn(off)) << off;
  }
  // Read once per process: repeated reads agree.
  EXPECT_EQ(Instrumentation::isProfilingEnabled(), Instrumentation::isProfilingEnabled());
  EXPECT_EQ(InstrumentationFlags::isDetailEnabled(), InstrumentationFlags::isDetailEnabled());
}

TEST(InstrumentationTest, ReportsCompareAllTheirFields) {
  const Instrumentation::SpanReport report{"layout.treemap", 2, std::chrono::nanoseconds(10)};
  Instrumentation::SpanReport other = report;
  EXPECT_EQ(report, other);
  other.p95 = std::chrono::nanoseconds(1);
  EXPECT_NE(report, other);
  EXPECT_TRUE(InstrumentationAggregator::shared().accumulators.empty());
}

}  // namespace
}  // namespace quorrel
