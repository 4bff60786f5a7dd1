/*
 * Runs the treemap-png tool as a child process to draw the legend at scales 1 and 2, light and
 * dark, then loads each picture and checks its size and background grey. The exit status is
 * checked before the picture is read. The first case's size is the measure for the later ones.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QSize>

#include "tests/ToolPaths.h"
#include "tests/platform/fs/TemporaryDirectory.h"

extern char** environ;

namespace quorrel::testing {
namespace {

// Runs treemap-png with `arguments` on a small tree, its output discarded; its exit status.
int runTreemapPng(std::vector<std::string> arguments) {
  // Goes in before any pointer is taken: argv points into these strings, so the vector must not
  // change again before the spawn.
  arguments.insert(arguments.begin(), {QUORREL_TREEMAP_PNG_PATH, "--nodes", "2000"});
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  // The path is used as given, with no PATH search, and a failure comes back as the return value,
  // not through errno.
  const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    return -1;
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal gives -1, as a failed spawn does, so neither can pass for exit
  // status 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `x` and `y` are fractions from 0 up to but not including 1: on a picture 500 wide, 0.98 reads
// column 490, while 1.0 would fall outside it.
double greyAt(const QImage& picture, double x, double y) {
  return qGray(picture.pixel(static_cast<int>(x * picture.width()), static_cast<int>(y * picture.height())));
}

// The legend panel as drawn for a reviewer: at the scale asked for and in the appearance asked for.
TEST(TreemapPngTest, DrawsTheLegendAtItsScaleAndInItsAppearance) {
  const TemporaryDirectory place;
  struct Case {
    const char* scale;
    bool dark;
  };
  // Set by the first case, which must stay the one at scale 1: if that is 300 x 200, scale 2 must
  // give 600 x 400.
  std::optional<QSize> single;
  for (const Case& drawn : {Case{"1", false}, Case{"2", false}, Case{"1", true}, Case{"2", true}}) {
    const std::string what = std::string(drawn.scale) + (drawn.dark ? " dark" : " light");
    const std::string out = place / ("legend-" + std::string(drawn.scale) + (drawn.dark ? "-dark" : "") + ".png");
    std::vector<std::string> arguments{"--kind",  "legend",    "--mode", "modifiedAge",
                                       "--scale", drawn.scale, "--out",  out};
    if (drawn.dark) {
      arguments.emplace_back("--dark");
    }
    ASSERT_EQ(runTreemapPng(arguments), 0) << what;
    const QImage picture(QString::fromStdString(out));
    ASSERT_FALSE(picture.isNull()) << what;
    if (!single) {
      single = picture.size();
    }
    EXPECT_EQ(picture.size(), *single * std::stoi(drawn.scale)) << what;
    // The panel's background, in the middle of its right-hand margin.
    const double background = greyAt(picture, 0.98, 0.5);
    if (drawn.dark) {
      EXPECT_LT(background, 90) << what;
    } else {
      EXPECT_GT(background, 180) << what;
    }
  }
}

}  // namespace
}  // namespace quorrel::testing
