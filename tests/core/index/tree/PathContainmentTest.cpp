/*
 * Runs a table of path and root pairs through PathContainment and compares the components left
 * below the root.
 */
#include "core/index/tree/PathContainment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorrel {
namespace {

using Components = std::optional<std::vector<std::string>>;

// An empty vector means the path is the root itself; nullopt means it lies outside the root.
struct PathContainmentCase {
  std::string path;
  std::string root;
  Components expected;
};

TEST(PathContainmentTest, ComponentsBelowTheRoot) {
  // Whole components are compared, after dots are resolved: "/ab" shares only characters with
  // "/a", and "/a/../b" becomes "/b", so both are outside, while "/a/b/../c" becomes "/a/c" and
  // yields "c".
  const PathContainmentCase cases[] = {
      {"/a/b/c", "/a", std::vector<std::string>{"b", "c"}},
      {"/a", "/a", std::vector<std::string>{}},
      {"/a/", "/a", std::vector<std::string>{}},
      {"/ab", "/a", std::nullopt},
      {"/a//b/", "/a", std::vector<std::string>{"b"}},
      {"/x/y", "/", std::vector<std::string>{"x", "y"}},
      {"/a/./b", "/a", std::vector<std::string>{"b"}},
      {"/a/../b", "/a", std::nullopt},
      {"/a/b/../c", "/a", std::vector<std::string>{"c"}},
      {"/a/b", "/a/", std::vector<std::string>{"b"}},
      {"/elsewhere", "/a", std::nullopt},
      {"/caf\xC3\xA9/x", "/caf\xC3\xA9", std::vector<std::string>{"x"}},
      {"/cafe\xCC\x81/x", "/caf\xC3\xA9", std::nullopt},  // another normalisation is another path
  };
  for (const auto& [path, root, expected] : cases) {
    EXPECT_EQ(PathContainment::relativeComponents(path, root), expected) << path << " under " << root;
  }
}

}  // namespace
}  // namespace quorrel
