/*
 * Checks how the user's folder names are taken from the XDG user-dirs text. The parser turns
 * accepted lines into a map from the middle part of the variable name to a path relative to the
 * home, and passes over lines it cannot use. The reader finds the file below the configuration
 * base.
 */
#include "platform/paths/XdgUserDirectories.h"

#include <gtest/gtest.h>

#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

TEST(XdgUserDirectories, KeepsTheFoldersBelowTheHomeAsTheUserNamedThem) {
  const std::string text =
      "# This file is written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
      "  XDG_DOCUMENTS_DIR=\"$HOME/Files/./Dokumente/\"  \r\n"
      "XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Downloads\\\"\"\n"
      "XDG_MUSIC_DIR=\"$HOME\"\n"             // turned off
      "XDG_PICTURES_DIR=\"/srv/pictures\"\n"  // outside the home
      "XDG_VIDEOS_DIR=\"$HOME/../elsewhere\"\n"
      "XDG_TEMPLATES_DIR=$HOME/Unquoted\n"
      "XDG__DIR=\"$HOME/NoName\"\n"
      "OTHER_DIR=\"$HOME/Other\"\n"
      "#XDG_PUBLICSHARE_DIR=\"$HOME/Public\"\n";
  // Three lines survive: surrounding blanks, the carriage return, the ./ step and the trailing
  // slash are dropped, and \\\" becomes a plain quote.
  EXPECT_EQ(parseXdgUserDirectories(text), (XdgUserDirectories{{"DESKTOP", "Schreibtisch"},
                                                               {"DOCUMENTS", "Files/Dokumente"},
                                                               {"DOWNLOAD", "My \"Downloads\""}}));
  EXPECT_TRUE(parseXdgUserDirectories("").empty());
}

TEST(XdgUserDirectories, AreReadFromTheConfigurationBase) {
  testing::TemporaryDirectory config;
  config.writeFile("user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  XdgEnvironment environment;
  environment.configHome = config.path();
  EXPECT_EQ(readXdgUserDirectories(environment), (XdgUserDirectories{{"DOCUMENTS", "Papers"}}));
  environment.configHome = config / "missing";
  // A missing file gives no value at all, unlike an empty text, which gives an empty map.
  EXPECT_EQ(readXdgUserDirectories(environment), std::nullopt);
}

}  // namespace
}  // namespace quorrel
