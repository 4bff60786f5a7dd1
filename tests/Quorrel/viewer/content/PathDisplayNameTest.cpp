/*
 * Checks the name shown for a path, and how the computer name that stands beside "/" is chosen
 * from machine info text and a host name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/viewer/content/PathDisplayName.h"

namespace quorrel {
namespace {

TEST(PathDisplayName, NamesTheLastComponentOfTheStandardisedPath) {
  // Dots are resolved before the last component is taken: "/usr/.." becomes "/" and so carries the
  // computer name.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/", "/ (Studio)"},
      {"//", "/ (Studio)"},
      {"/usr/..", "/ (Studio)"},
      {"/home/ada/", "ada"},
      {"/home/ada/./music/../photos", "photos"},
      {"/media/ada/USB", "USB"},
      {"relative/name", "name"},
      {"", ""},
  };
  for (const auto& [path, name] : cases) {
    EXPECT_EQ(displayName(path, "Studio"), name) << path;
  }
}

TEST(PathDisplayName, ComputerNameFromMachineInfoElseTheHostName) {
  // Quotes around the value are removed. An empty value falls back to the host name, which loses
  // ".local" but keeps ".lan".
  EXPECT_EQ(computerName("PRETTY_HOSTNAME=\"Ada's Laptop\"\nCHASSIS=laptop\n", "ada-pc"), "Ada's Laptop");
  EXPECT_EQ(computerName("CHASSIS=laptop\nPRETTY_HOSTNAME=Studio\n", "ada-pc"), "Studio");
  EXPECT_EQ(computerName("PRETTY_HOSTNAME=\n", "studio.local"), "studio");
  EXPECT_EQ(computerName(std::nullopt, "studio.lan"), "studio.lan");
  EXPECT_EQ(computerName(std::nullopt, ""), "Computer");
}

}  // namespace
}  // namespace quorrel
