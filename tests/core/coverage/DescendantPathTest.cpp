/*
 * Checks one table of directory and path pairs against two predicates, one that excludes the
 * directory itself and one that accepts it. The rows fix the answer as a comparison of bytes, with
 * no normalising.
 */
#include <gtest/gtest.h>

#include "core/coverage/DescendantPath.h"

namespace quorrel {
namespace {

TEST(DescendantPath, DecidesByTextAlone) {
  struct Case {
    std::string_view directory, path;
    bool strict, sameOrInside;
  };
  const Case cases[] = {
      {"/Users/a", "/Users/a/b", true, true},
      {"/Users/a", "/Users/ab", false, false},
      {"/Users/a", "/Users/a", false, true},
      {"/Users/a", "/Users", false, false},
      {"/", "/tmp", true, true},
      {"/", "/", false, true},
      {"/", "tmp", false, false},
      {"/Users/a/", "/Users/a/b", true, true},
      {"/Users/a/", "/Users/a/", true, true},   // the prefix test alone decides
      {"/Users/a/", "/Users/a", false, false},
      {"", "/x", true, true},                  // an empty directory acts as the prefix "/"
      {"", "/", true, true},
      {"", "x", false, false},
      {"", "", false, true},
      {"/Users/a", "/Users/a/../b", true, true},  // not normalised
      {"tmp", "tmp/x", true, true},
      {"/caf\xC3\xA9", "/cafe\xCC\x81/x", false, false},  // bytes, not canonical equivalence
  };
  // The two predicates take their arguments in opposite orders: path first for the strict one,
  // directory first for the other. Swapping them would still compile, since both are text.
  for (const Case& c : cases) {
    EXPECT_EQ(isStrictDescendantPath(c.path, c.directory), c.strict) << c.path << " in " << c.directory;
    EXPECT_EQ(isSameOrDescendantPath(c.directory, c.path), c.sameOrInside) << c.path << " in " << c.directory;
  }
}

}  // namespace
}  // namespace quorrel
