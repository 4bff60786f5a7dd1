/*
 * Checks where each kind of product folder lies for a given set of base directories. The
 * environment is passed in as a plain value, so the tests neither read nor change the variables of
 * the process. Each kind is resolved three times: with absolute bases, with none, and with
 * relative ones that count as none.
 */
#include "platform/paths/ProductDirectory.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

TEST(ProductDirectory, FollowsTheXdgVariablesAndFallsBackUnderHome) {
  // The values are given by position: data, state, cache, config, then home.
  XdgEnvironment set{"/data", "/state", "/cache", "/config", "/home/u"};
  XdgEnvironment unset{std::nullopt, std::nullopt, std::nullopt, std::nullopt, "/home/u"};
  // The XDG rules ignore a relative base.
  XdgEnvironment relative{"data", "state", "cache", "config", "/home/u"};
  struct Case {
    ProductDirectory which;
    std::string fromVariables;
    std::string fromHome;
  };
  for (const Case& c : {Case{ProductDirectory::support, "/data/Quorrel", "/home/u/.local/share/Quorrel"},
                        Case{ProductDirectory::logs, "/state/Quorrel/Logs", "/home/u/.local/state/Quorrel/Logs"},
                        Case{ProductDirectory::state, "/state/Quorrel", "/home/u/.local/state/Quorrel"},
                        Case{ProductDirectory::caches, "/cache/Quorrel", "/home/u/.cache/Quorrel"},
                        Case{ProductDirectory::config, "/config/Quorrel", "/home/u/.config/Quorrel"}}) {
    EXPECT_EQ(productDirectory(c.which, set), c.fromVariables);
    EXPECT_EQ(productDirectory(c.which, unset), c.fromHome);
    EXPECT_EQ(productDirectory(c.which, relative), c.fromHome);
  }
}

TEST(ProductDirectory, IsUnknownWithoutVariableOrHome) {
  const XdgEnvironment nothing{};
  EXPECT_EQ(productDirectory(ProductDirectory::support, nothing), std::nullopt);
  // With no home there is nothing to fall back on, so each kind depends on its own variable:
  // support resolves and config does not.
  XdgEnvironment onlyData = nothing;
  onlyData.dataHome = "/data";
  EXPECT_EQ(productDirectory(ProductDirectory::support, onlyData), "/data/Quorrel");
  EXPECT_EQ(productDirectory(ProductDirectory::config, onlyData), std::nullopt);
}

}  // namespace
}  // namespace quorrel
