/*
 * Checks which texts turn a switch on, then that a switch reads the named variable from the
 * process environment.
 */
#include "platform/env/EnvironmentSwitch.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quorrel {
namespace {

TEST(EnvironmentSwitch, IsOnForOneOrTrueInAnyCase) {
  struct Case {
    std::string_view value;
    bool on;
  };
  // The list takes its type from the first element, so the others need no Case.
  for (const Case c : {Case{"1", true}, {"true", true}, {"TRUE", true}, {"True", true}, {"tRuE", true},
                       {"", false}, {"0", false}, {"yes", false}, {" true", false}, {"true ", false},
                       {"01", false}, {"truee", false}, {"2", false}}) {
    EXPECT_EQ(EnvironmentSwitch::valueIsOn(c.value), c.on) << '"' << c.value << '"';
  }
}

TEST(EnvironmentSwitch, ReadsItsVariable) {
  setenv("QUORREL_TEST_SWITCH_ON", "True", 1);
  unsetenv("QUORREL_TEST_SWITCH_UNSET");
  const EnvironmentSwitch on{"QUORREL_TEST_SWITCH_ON"};
  const EnvironmentSwitch unset{"QUORREL_TEST_SWITCH_UNSET"};
  EXPECT_TRUE(on.isOn());
  EXPECT_FALSE(unset.isOn());
  // The environment is shared by the whole process, so the variable is removed again.
  unsetenv("QUORREL_TEST_SWITCH_ON");
}

}  // namespace
}  // namespace quorrel
