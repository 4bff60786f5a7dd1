/*
 * Drives the quorrel-ui-shot program from the outside: each test starts it as a child process,
 * waits for it to end, then judges its exit status, its printed text and the PNG it wrote. The
 * tests expect status 0 for a finished picture, 2 for a command line or surface that is refused,
 * and 1 for a well-formed request with nothing usable to show. Each test owns a temporary
 * directory that holds its inputs, its pictures and the captured output. Runs sharing a directory
 * also share the two capture files, so they must follow one another, which the blocking wait
 * ensures.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "tests/ToolPaths.h"
#include "tests/platform/fs/TemporaryDirectory.h"

// POSIX leaves this declaration to the program. The child gets the test's whole environment
// through it, and a launcher such as `env` adds to that.
extern char** environ;

namespace quorrel::testing {
namespace {

// A status of -1 means the program could not be started or did not exit normally, so a crash never
// matches the 0, 1 or 2 a test expects.
struct ShotRun {
  int status = -1;
  std::string errors;
  std::string output;
};

// A file that cannot be opened yields an empty string, the same as an empty file.
std::string shotFileText(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// Runs `program` (quorrel-ui-shot unless told otherwise) with `arguments`; its exit status and
// what it wrote on stderr and stdout.
ShotRun runUiShot(const TemporaryDirectory& place, std::vector<std::string> arguments,
                  std::vector<std::string> launcher = {}) {
  arguments.insert(arguments.begin(), QUORREL_UI_SHOT_PATH);
  // Inserted after the program path so that it ends up in front of it: with the launcher {"env",
  // "QT_SCALE_FACTOR=2"} the command becomes env, QT_SCALE_FACTOR=2, the tool, then the tool's
  // arguments.
  arguments.insert(arguments.begin(), launcher.begin(), launcher.end());
  std::vector<char*> argv;
  // By reference, because argv keeps pointers into these very strings; `arguments` must not grow
  // or change from here until the spawn.
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  const std::string errorsPath = place / "stderr.txt";
  const std::string outputPath = place / "stdout.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Files rather than pipes let the child write any amount while the parent only waits. O_TRUNC
  // drops the text of an earlier run in the same place.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = -1;
  // The variant that searches PATH is needed for launchers given by bare name, `env` and
  // `xvfb-run`. Failure comes back as the return value, not through errno.
  const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ShotRun run;
  if (failed != 0) {
    return run;
  }
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.errors = shotFileText(errorsPath);
  run.output = shotFileText(outputPath);
  return run;
}

// A missing or undecodable file gives a null image of size 0x0, so a check such as width greater
// than height fails on it (0 > 0) without a separate null test.
QImage pictureAt(const std::string& path) { return QImage(QString::fromStdString(path)); }

TEST(QuorrelUiShotTest, DrawsTheStatusMenuAtItsScaleAndInItsAppearance) {
  const TemporaryDirectory place;
  ASSERT_EQ(runUiShot(place, {"--scenario", "status-menu", "--out", place / "light.png"}).status, 0);
  ASSERT_EQ(runUiShot(place, {"--scenario", "status-menu", "--scale", "2", "--dark", "--out", place / "dark.png"}).status,
            0);
  // No --scale here: the factor comes from the environment alone, and the picture must still come
  // out doubled.
  ASSERT_EQ(runUiShot(place, {"--scenario", "status-menu", "--out", place / "scaled.png"}, {"env", "QT_SCALE_FACTOR=2"})
                .status,
            0);
  const QImage light = pictureAt(place / "light.png");
  const QImage dark = pictureAt(place / "dark.png");
  ASSERT_FALSE(light.isNull());
  ASSERT_FALSE(dark.isNull());
  EXPECT_EQ(dark.size(), light.size() * 2);
  EXPECT_EQ(pictureAt(place / "scaled.png").size(), light.size() * 2) << "the desktop's own scale";
  EXPECT_GT(light.width(), light.height()) << "a menu of two commands";
  // Samples the third column from the right at half height. qGray runs from 0 to 255, so the wide
  // gap between 180 and 90 tells the appearances apart without fixing exact colours.
  EXPECT_GT(qGray(light.pixel(light.width() - 3, light.height() / 2)), 180);
  EXPECT_LT(qGray(dark.pixel(dark.width() - 3, dark.height() / 2)), 90);
}

TEST(QuorrelUiShotTest, DrawsTheConfirmationDialogsAndRefusesABadTarget) {
  const TemporaryDirectory place;
  for (const char* dialog : {"move-to-trash", "delete", "delete-second"}) {
    const std::string out = place / (std::string(dialog) + ".png");
    // The space in the target needs no quoting, since the arguments reach the program without a
    // shell.
    const ShotRun run = runUiShot(
        place, {"--dialog", dialog, "--target", "/tmp/Old Photos", "--reclaim", "67108864", "--out", out});
    ASSERT_EQ(run.status, 0) << dialog << ": " << run.errors;
    EXPECT_GT(pictureAt(out).width(), pictureAt(out).height()) << dialog;
  }
  EXPECT_EQ(runUiShot(place, {"--dialog", "delete", "--target", "Old Photos", "--out", place / "x.png"}).status, 2)
      << "a target is an absolute path";
  EXPECT_EQ(runUiShot(place, {"--dialog", "delete", "--reclaim", "-1", "--out", place / "x.png"}).status, 2);
}

// Across a row through the backdrops, just below their top edge, the eight icons appear left to
// right in the settings' order: midnight, black, dark grey, plum, taupe, beige, light blue, white.
TEST(QuorrelUiShotTest, LaysTheIconPreviewsOutInTheBackgroundsOrder) {
  const TemporaryDirectory place;
  ASSERT_EQ(runUiShot(place, {"--icon-previews", "64", "--out", place / "icons.png"}).status, 0);
  const QImage sheet = pictureAt(place / "icons.png");
  ASSERT_FALSE(sheet.isNull());
  // Integer arithmetic, multiplied before dividing: 64 * 15 / 100 is 9, so the row is 25. Written
  // as 15 / 100 first, the term would be 0.
  const int row = 16 + 64 * 15 / 100;
  // Taken as the colour between the icons; the scan below ends a run only on an exact match with
  // it.
  const QRgb window = sheet.pixel(2, row);
  std::vector<QRgb> backdrops;
  // Splits the row into runs of pixels that differ from the window colour. On a window pixel the
  // run is empty and x moves on by one. A run over columns 16 to 79 stops with end = 80, is
  // sampled at its middle, 48, and the scan resumes at 81, past the window pixel already seen.
  for (int x = 0; x < sheet.width();) {
    int end = x;
    while (end < sheet.width() && sheet.pixel(end, row) != window) {
      ++end;
    }
    // Only runs wider than half the 64-pixel icon size count, so narrow marks are not taken for
    // backdrops.
    if (end - x > 32) {
      backdrops.push_back(sheet.pixel((x + end) / 2, row));
    }
    x = end + 1;
  }
  // Must stop the test on a mismatch, because the checks below index all eight entries.
  ASSERT_EQ(backdrops.size(), 8u);
  // The margin keeps a neutral colour, whose blue equals its red, from passing as midnight.
  EXPECT_GT(qBlue(backdrops[0]), qRed(backdrops[0]) + 20) << "midnight";
  EXPECT_LT(qGray(backdrops[1]), qGray(backdrops[2])) << "black, then dark grey";
  EXPECT_GT(qBlue(backdrops[3]), qGreen(backdrops[3])) << "plum";
  EXPECT_LT(qGray(backdrops[4]), qGray(backdrops[5])) << "taupe, then beige";
  EXPECT_GT(qBlue(backdrops[6]), qRed(backdrops[6]) + 10) << "light blue";
  EXPECT_GT(qGray(backdrops[7]), 220) << "white";
}

TEST(QuorrelUiShotTest, RefusesUnbuiltSurfacesAndBadCommandLines) {
  const TemporaryDirectory place;
  const ShotRun viewer = runUiShot(place, {"--scenario", "coverage", "--out", place / "v.png"});
  EXPECT_EQ(viewer.status, 2);
  EXPECT_NE(viewer.errors.find("scenario \"coverage\" is not built yet"), std::string::npos) << viewer.errors;
  const ShotRun widget = runUiShot(place, {"--widget", "leaderboard", "--out", place / "w.png"});
  EXPECT_EQ(widget.status, 2);
  EXPECT_NE(widget.errors.find("widget \"leaderboard\""), std::string::npos) << widget.errors;
  // The viewer cases give no --scan-root, which on its own ends with status 1; getting 2 therefore
  // shows that the option's value was refused first. Each list needs at least two entries, as the
  // failure message prints the first two.
  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
           {"--scenario", "no-such-scenario", "--out", "x.png"},
           {"--scenario", "status-menu"},
           {"--scenario", "status-menu", "--icon-previews", "64", "--out", "x.png"},
           {"--icon-previews", "4", "--out", "x.png"},
           {"--scenario", "status-menu", "--size", "100by200", "--out", "x.png"},
           {"--out", "x.png"},
           {"--scenario", "viewer", "--visualization", "Treemap", "--out", "x.png"},
           {"--scenario", "viewer", "--visualization", "largest-files", "--out", "x.png"},
           {"--scenario", "viewer", "--state", "paused", "--out", "x.png"},
           {"--scenario", "viewer", "--filter-mode", "dimmed", "--out", "x.png"},
           {"--scenario", "viewer", "--mode", "casino", "--out", "x.png"},
           {"--scenario", "viewer", "--category", "videos", "--out", "x.png"},
           {"--scenario", "viewer", "--hover", "400", "--out", "x.png"},
           {"--scenario", "viewer", "--hover", "x,300", "--out", "x.png"},
       }) {
    EXPECT_EQ(runUiShot(place, wrong).status, 2) << wrong.front() << " " << wrong[1];
  }
  // A refused request must leave no picture behind.
  EXPECT_FALSE(std::ifstream(place / "v.png").good());
}

TEST(QuorrelUiShotTest, GrabsTheWholeXDisplay) {
  const TemporaryDirectory place;
  if (access("/usr/bin/xvfb-run", X_OK) != 0) {
    GTEST_SKIP() << "xvfb-run is not installed";
  }
  // `-a` lets xvfb-run pick a free display number, and the text after `-s` is a single argument
  // for the X server: 800 by 600 at 24 bits. xvfb-run passes on the exit status of the command it
  // ran, so the status checked is the tool's.
  const ShotRun grab = runUiShot(place, {"--grab-display", "--out", place / "display.png"},
                                 {"xvfb-run", "-a", "-s", "-screen 0 800x600x24"});
  ASSERT_EQ(grab.status, 0) << grab.errors;
  EXPECT_EQ(pictureAt(place / "display.png").size(), QSize(800, 600));
}

TEST(QuorrelUiShotTest, DrawsTheViewerWindowOnceItsScanCompleted) {
  const TemporaryDirectory place;
  const std::string root = place / "tree";
  std::filesystem::create_directories(root + "/folder");
  // The unnamed stream closes at the end of the statement, so the contents are on disk before the
  // tool scans the folder.
  std::ofstream(root + "/folder/file") << "contents";
  const ShotRun viewer = runUiShot(place, {"--scenario", "viewer", "--scan-root", root, "--size", "1360x500",
                                           "--state", "aborted", "--out", place / "viewer.png"});
  ASSERT_EQ(viewer.status, 0) << viewer.errors;
  EXPECT_EQ(pictureAt(place / "viewer.png").size(), QSize(1360, 500));
  EXPECT_EQ(runUiShot(place, {"--scenario", "viewer", "--out", place / "none.png"}).status, 1)
      << "without a scan root there is nothing to show";

  // The filter matches names containing "file", so the file selected in the next run passes it.
  std::ofstream(place / "filter.json")
      << R"({"op": "predicate", "predicate": {"type": "text", "field": "name", "match": "contains", "value": "file"}})";
  const ShotRun columns =
      runUiShot(place, {"--scenario", "viewer", "--scan-root", root, "--visualization", "columns", "--select",
                        root + "/folder/file", "--filter", place / "filter.json", "--filter-mode", "includeMatches",
                        "--size", "900x600", "--out", place / "columns.png"});
  ASSERT_EQ(columns.status, 0) << columns.errors;
  EXPECT_EQ(pictureAt(place / "columns.png").size(), QSize(900, 600));
}

TEST(QuorrelUiShotTest, SavesAScannedFolderAndReopensItAsAReadOnlySavedScan) {
  const TemporaryDirectory place;
  const std::string root = place / "tree";
  std::filesystem::create_directories(root + "/folder");
  std::ofstream(root + "/folder/file") << "contents";
  const ShotRun saved =
      runUiShot(place, {"--scenario", "saved-scan", "--scan-root", root, "--size", "1200x700", "--out", place / "s.png"});
  ASSERT_EQ(saved.status, 0) << saved.errors;
  EXPECT_EQ(pictureAt(place / "s.png").size(), QSize(1200, 700));
  EXPECT_NE(saved.output.find("Quorrel Saved Scan \u2014 tree\n"), std::string::npos) << saved.output;
  const auto named = saved.output.find("saved ");
  ASSERT_NE(named, std::string::npos) << saved.output;
  // Cuts the path out of the line "saved <path>": 6 is the length of "saved ". With the word at 28
  // and the newline at 40, the path starts at 34 and is 40 - 28 - 6 = 6 characters long. The
  // search is case-sensitive, so "Saved Scan" in the title does not match.
  const std::string file = saved.output.substr(named + 6, saved.output.find('\n', named) - named - 6);

  const ShotRun reopened = runUiShot(place, {"--saved-scan", file, "--out", place / "r.png"});
  // Removed before the checks, since a failing ASSERT leaves the test at once; the run that needed
  // the file has already ended.
  std::filesystem::remove(file);
  ASSERT_EQ(reopened.status, 0) << reopened.errors;
  EXPECT_NE(reopened.output.find("Quorrel Saved Scan \u2014 tree\n"), std::string::npos) << reopened.output;
  // A folder stands in for the saved scan here, which is refused with status 1 because the command
  // line itself is well formed.
  const ShotRun refused = runUiShot(place, {"--saved-scan", root, "--out", place / "x.png"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.errors.find("Choose a regular Quorrel saved-scan file."), std::string::npos) << refused.errors;
}

TEST(QuorrelUiShotTest, DrawsThePreviewPanelOfAFile) {
  const TemporaryDirectory place;
  std::ofstream(place / "notes.txt") << "first line\nsecond line\n";
  const ShotRun preview =
      runUiShot(place, {"--widget", "preview", "--preview-file", place / "notes.txt", "--out", place / "p.png"});
  ASSERT_EQ(preview.status, 0) << preview.errors;
  EXPECT_FALSE(pictureAt(place / "p.png").isNull());
  EXPECT_EQ(runUiShot(place, {"--widget", "preview", "--out", place / "none.png"}).status, 1)
      << "without a file there is nothing to preview";
}

TEST(QuorrelUiShotTest, ASecondRootTakesOverTheSharedWindowOrOpensItsOwn) {
  const TemporaryDirectory place;
  for (const std::string folder : {"A", "B"}) {
    std::filesystem::create_directories(place / folder);
    std::ofstream(place / folder + "/file") << folder;
  }
  // The printed titles are compared in full, so links in the temporary directory's path are
  // resolved beforehand.
  const std::string a = std::filesystem::canonical(place / "A").string();
  const std::string b = std::filesystem::canonical(place / "B").string();
  const ShotRun shared = runUiShot(place, {"--scenario", "viewer", "--scan-root", a, "--then-open", b, "--size",
                                           "1200x700", "--list-windows", "--out", place / "shared.png"});
  ASSERT_EQ(shared.status, 0) << shared.errors;
  EXPECT_EQ(shared.output, "Quorrel — " + b + "\n1200x700 pixels\n") << "B in A's window, at its size";

  const ShotRun separate = runUiShot(place, {"--scenario", "viewer", "--scan-root", a, "--then-open", b, "--separate",
                                             "--list-windows", "--out", place / "separate.png"});
  ASSERT_EQ(separate.status, 0) << separate.errors;
  // Both titles are listed, A before B, followed by one picture size; without --size that is
  // 1360x840.
  EXPECT_EQ(separate.output, "Quorrel — " + a + "\nQuorrel — " + b + "\n1360x840 pixels\n");
}

}  // namespace
}  // namespace quorrel::testing
