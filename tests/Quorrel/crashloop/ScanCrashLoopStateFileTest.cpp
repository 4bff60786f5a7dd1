/*
 * Checks how the crash-loop state is encoded, written to disk and read back, and which issue each
 * kind of bad file or bad folder gives. encode() turns a state into one JSON text and may shorten
 * the state to fit the byte limit, write() puts that text on disk, and read() returns a state,
 * nothing when there is no file, or an issue. Most tests start from one small valid document and
 * change a single thing in it, so a failure points at that change. The tests use real files,
 * links, modes and a size limit of the operating system in a temporary folder.
 */
#include "Quorrel/crashloop/ScanCrashLoopStateFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/JsonText.h"
#include "tests/Quorrel/crashloop/CrashLoopTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using CrashLoopIssue = ScanCrashLoopAvailabilityIssue;
using testing::crashLoopIncident;
using testing::crashLoopUuid;

// Binary mode keeps the bytes as they are, since the tests compare whole documents. A file that
// cannot be opened gives an empty string.
std::string crashLoopFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A state with a session holding an attempt, and `incidentCount` incidents of distinct keys.
ScanCrashLoopPersistedState crashLoopStateWithIncidents(int incidentCount) {
  ScanCrashLoopPersistedState state;
  for (int index = 0; index < incidentCount; ++index) {
    // The incidents share one session id, so they differ by key alone. Their times rise with the
    // index, which makes the last one the newest; the test that drops old incidents relies on
    // that.
    state.incidents.push_back(crashLoopIncident("key" + std::to_string(index), crashLoopUuid(1), index));
  }
  return state;
}

// The document of `state` as written, whatever its size.
std::string encodedCrashLoopState(ScanCrashLoopPersistedState state) {
  // encode() drops incidents until the text fits, so the limit is raised out of the way here. That
  // lets a test build a document larger than the default limit. The state is taken by value, as
  // encode() may change the one it is given.
  ScanCrashLoopConfiguration unlimited;
  unlimited.maximumStateBytes = INT64_MAX;
  return *ScanCrashLoopStateFile::encode(state, unlimited);
}

nlohmann::json validCrashLoopDocument() { return nlohmann::json::parse(encodedCrashLoopState(crashLoopStateWithIncidents(2))); }

TEST(ScanCrashLoopStateFileTest, EveryBadFileIsItsIssue) {
  const ScanCrashLoopConfiguration configuration;
  // Builds a valid document of exactly `size` bytes. It measures the text with an empty padding
  // string first, then fills that string with the missing number of spaces, each of which is one
  // byte in JSON. The reader ignores the unknown "padding" key, so nothing but the size can decide
  // the result. `size` must not be smaller than the unpadded text.
  const auto padded = [](std::size_t size) {
    nlohmann::json document = validCrashLoopDocument();
    document["padding"] = "";
    const std::size_t base = jsonText(document).size();
    document["padding"] = std::string(size - base, ' ');
    return jsonText(document);
  };
  // Starts from a fresh valid document on each call, so edits do not add up from case to case.
  const auto edited = [](const std::function<void(nlohmann::json&)>& edit) {
    nlohmann::json document = validCrashLoopDocument();
    edit(document);
    return jsonText(document);
  };
  struct Case {
    std::string name;
    std::string bytes;
    std::optional<CrashLoopIssue> issue;
  };
  // An empty file is reported under the same issue as one that is too large. The version is judged
  // before the other fields: version 2 is unsupported even though its "incidents" is not a list.
  // Copying the first target into the second incident makes a duplicate, because both already have
  // the same session id. "/Volumes/key0X/file" shares its first letters with the root
  // "/Volumes/key0" but is not inside it. Unknown keys and a null for an optional field are
  // accepted.
  const std::vector<Case> cases{
      {"empty", "", CrashLoopIssue::oversizedState},
      {"exactly the limit", padded(262144), std::nullopt},
      {"one byte over", padded(262145), CrashLoopIssue::oversizedState},
      {"not JSON", "{\"schemaVersion\":", CrashLoopIssue::corruptState},
      {"a later version", R"({"schemaVersion":2,"incidents":"whatever"})", CrashLoopIssue::unsupportedStateVersion},
      {"a string version", R"({"schemaVersion":"1","incidents":[]})", CrashLoopIssue::corruptState},
      {"no version", R"({"incidents":[]})", CrashLoopIssue::corruptState},
      {"an unknown scan kind", edited([](auto& d) { d["incidents"][0]["scanKind"] = "manualFull"; }),
       CrashLoopIssue::corruptState},
      {"a fractional second",
       edited([](auto& d) { d["incidents"][0]["observedAt"] = "2025-03-01T09:30:00.5Z"; }), CrashLoopIssue::corruptState},
      {"an offset date", edited([](auto& d) { d["incidents"][0]["observedAt"] = "2025-03-01T09:30:00+00:00"; }),
       CrashLoopIssue::corruptState},
      {"129 incidents", encodedCrashLoopState(crashLoopStateWithIncidents(129)), CrashLoopIssue::corruptState},
      {"128 incidents", encodedCrashLoopState(crashLoopStateWithIncidents(128)), std::nullopt},
      {"a duplicate session and key",
       edited([](auto& d) { d["incidents"][1]["target"] = d["incidents"][0]["target"]; }), CrashLoopIssue::corruptState},
      {"a path outside its root",
       edited([](auto& d) { d["incidents"][0]["lastObservedPath"] = "/Volumes/key0X/file"; }), CrashLoopIssue::corruptState},
      {"a label with a leading space",
       edited([](auto& d) { d["incidents"][0]["target"]["displayLabel"] = " key0"; }), CrashLoopIssue::corruptState},
      {"a message with a line break",
       edited([](auto& d) { d["incidents"][0]["lastObservedErrorMessage"] = "a\nb"; }), CrashLoopIssue::corruptState},
      {"a bad UUID", edited([](auto& d) { d["incidents"][0]["id"] = "not-a-uuid"; }), CrashLoopIssue::corruptState},
      {"unknown keys", edited([](auto& d) { d["future"] = {{"x", 1}}; d["incidents"][0]["extra"] = true; }),
       std::nullopt},
      {"null for an optional", edited([](auto& d) { d["incidents"][0]["lastObservedPath"] = nullptr; }),
       std::nullopt},
  };
  for (const Case& c : cases) {
    const testing::TemporaryDirectory folder;
    folder.writeFile("state.json", c.bytes);
    const auto outcome = ScanCrashLoopStateFile(folder.path(), configuration).read();
    if (c.issue) {
      EXPECT_EQ(outcome, std::unexpected(*c.issue)) << c.name;
    } else {
      // The result has two layers: the outer one fails with an issue, the inner one is empty when
      // there is no file. Both must hold for a state to have been read.
      EXPECT_TRUE(outcome && *outcome) << c.name;
    }
  }
}

TEST(ScanCrashLoopStateFileTest, NoFileIsMissingAndALinkInThePathIsUnsafe) {
  const testing::TemporaryDirectory folder;
  const ScanCrashLoopConfiguration configuration;
  // A missing folder is the normal first launch, so it reads as no state and not as an issue.
  EXPECT_EQ(ScanCrashLoopStateFile(folder / "v1", configuration).read(), std::nullopt) << "no folder yet";

  const std::string valid = folder.writeFile("valid.json", jsonText(validCrashLoopDocument()));
  std::filesystem::create_directory(folder / "v1");
  // The link points at a valid document, so the link itself is the sole reason for the refusal.
  std::filesystem::create_symlink(valid, folder / "v1/state.json");
  EXPECT_EQ(ScanCrashLoopStateFile(folder / "v1", configuration).read(), std::unexpected(CrashLoopIssue::unsafeStorage));

  std::filesystem::create_directory(folder / "real");
  folder.writeFile("real/state.json", jsonText(validCrashLoopDocument()));
  // The same folder is read under its real name and through a link. The first read succeeds, which
  // shows that the second fails because of the link and not because of the contents.
  std::filesystem::create_directory_symlink(folder / "real", folder / "linked");
  EXPECT_TRUE(ScanCrashLoopStateFile(folder / "real", configuration).read().has_value());
  EXPECT_EQ(ScanCrashLoopStateFile(folder / "linked", configuration).read(), std::unexpected(CrashLoopIssue::unsafeStorage));
}

TEST(ScanCrashLoopStateFileTest, AFileThatCannotBeOpenedIsUnreadableNotUnsafe) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "the superuser opens a file of any mode";
  }
  const testing::TemporaryDirectory folder;
  const std::string path = folder.writeFile("state.json", jsonText(validCrashLoopDocument()));
  // Mode 0 takes away the owner's read permission too. The contents stay valid, so the issue comes
  // from opening the file and not from parsing it.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  EXPECT_EQ(ScanCrashLoopStateFile(folder.path(), {}).read(), std::unexpected(CrashLoopIssue::storageUnavailable));
}

TEST(ScanCrashLoopStateFileTest, WritesSortedCompactJsonWithoutNullsOrEscapedSlashes) {
  ScanCrashLoopPersistedState state;
  // The update time of 1.75 s becomes 09:30:01Z, since the reader accepts whole seconds alone. The
  // termination time and the attempt's error message are left unset, and their names must then be
  // missing from the text.
  state.currentSession = ScanCrashLoopPersistedSession{
      crashLoopUuid(0xAB), testing::crashLoopTime(0), testing::crashLoopTime(1.75), std::nullopt,
      {ScanCrashLoopPersistedAttempt{crashLoopUuid(0xCD), testing::crashLoopTarget("disk"),
                                     ScanCrashLoopScanKind::manualFull, ScanCrashLoopScanPhase::accessCheck,
                                     testing::crashLoopTime(1), testing::crashLoopTime(2), "/Volumes/disk/x",
                                     std::nullopt}}};
  ScanCrashLoopIncident incident = crashLoopIncident("old", crashLoopUuid(0x11), -60);
  // The incident gets an id of its own, so the expected text shows that id, session and cohort
  // each land under the right name.
  incident.id = crashLoopUuid(0x22);
  incident.lastObservedErrorMessage = "Input/output error";
  state.incidents.push_back(incident);

  // The pieces join into one line without spaces. Names are in alphabetical order at each level,
  // so equal states give equal bytes and texts can be compared directly.
  const std::string expected =
      R"({"currentSession":{"activeAttempts":[{"id":"CDCDCDCD-CDCD-CDCD-CDCD-CDCDCDCDCDCD","kind":"manual_full",)"
      R"("lastObservedAt":"2025-03-01T09:30:02Z","lastObservedPath":"/Volumes/disk/x","phase":"access_check",)"
      R"("startedAt":"2025-03-01T09:30:01Z","target":{"displayLabel":"disk","rootPath":"/Volumes/disk",)"
      R"("stableKey":"disk"}}],"id":"ABABABAB-ABAB-ABAB-ABAB-ABABABABABAB","lastUpdatedAt":"2025-03-01T09:30:01Z",)"
      R"("startedAt":"2025-03-01T09:30:00Z"},"incidents":[{"cohortID":"11111111-1111-1111-1111-111111111111",)"
      R"("id":"22222222-2222-2222-2222-222222222222","lastObservedErrorMessage":"Input/output error",)"
      R"("lastObservedPath":"/Volumes/old/a","observedAt":"2025-03-01T09:29:00Z","phase":"enumerating",)"
      R"("scanKind":"initial","scanStartedAt":"2025-03-01T09:28:50Z","sessionID":"11111111-1111-1111-1111-111111111111",)"
      R"("target":{"displayLabel":"old","rootPath":"/Volumes/old","stableKey":"old"}}],"schemaVersion":1})";
  EXPECT_EQ(ScanCrashLoopStateFile::encode(state, ScanCrashLoopConfiguration{}), expected)
      << "the fraction of 1.75 s is dropped";
}

TEST(ScanCrashLoopStateFileTest, WritesPrivatelyAndReadsBackTheSameBytes) {
  const testing::TemporaryDirectory folder;
  const ScanCrashLoopConfiguration configuration;
  // None of these nested folders exists yet, so the first write has to create the whole chain.
  const ScanCrashLoopStateFile file(folder / "Quorrel/scan-crash-guard/v1", configuration);
  ScanCrashLoopPersistedState state = crashLoopStateWithIncidents(3);
  const std::string document = *ScanCrashLoopStateFile::encode(state, configuration);
  ASSERT_TRUE(file.write(document));
  // Opens the folder to other users between the writes, so the second write has a mode to put
  // right.
  chmod(file.directory().c_str(), 0755);
  ASSERT_TRUE(file.write(document)) << "a second write sets the folder's mode again";

  struct stat status {};
  ASSERT_EQ(stat(file.directory().c_str(), &status), 0);
  // The mask covers the set-user-id, set-group-id and sticky bits as well, so the mode must be
  // exactly 0700 with none of them set.
  EXPECT_EQ(status.st_mode & 07777, 0700);
  ASSERT_EQ(stat(file.path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600);
  EXPECT_EQ(crashLoopFileBytes(file.path()), document);
  const auto read = file.read();
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(**read, state);
  // encode() needs a state it may change, hence the copy. Encoding what was read must give the
  // same bytes again, so a round trip loses nothing.
  ScanCrashLoopPersistedState again = **read;
  EXPECT_EQ(ScanCrashLoopStateFile::encode(again, configuration), document);
}

TEST(ScanCrashLoopStateFileTest, DropsTheOldestIncidentsToFitAndFailsWhenNothingFits) {
  ScanCrashLoopConfiguration configuration;
  ScanCrashLoopPersistedState state = crashLoopStateWithIncidents(5);
  // The last two incidents are the newest, because their times rise with the index.
  const auto twoLast = std::vector(state.incidents.end() - 2, state.incidents.end());
  ScanCrashLoopPersistedState fitting = state;
  fitting.incidents = twoLast;
  // The limit is exactly the size of the document with two incidents. With three it would be too
  // long, so encode() has to drop three of the five and may stop there.
  configuration.maximumStateBytes = static_cast<std::int64_t>(encodedCrashLoopState(fitting).size());
  EXPECT_EQ(ScanCrashLoopStateFile::encode(state, configuration), encodedCrashLoopState(fitting));
  EXPECT_EQ(state.incidents, twoLast) << "the dropped incidents stay dropped";

  // Twenty bytes are too few even for a document without incidents. encode() drops them all before
  // it gives up, so the state is left empty on failure.
  configuration.maximumStateBytes = 20;
  EXPECT_EQ(ScanCrashLoopStateFile::encode(state, configuration), std::unexpected(CrashLoopIssue::capacityExceeded));
  EXPECT_TRUE(state.incidents.empty());
}

TEST(ScanCrashLoopStateFileTest, AWriteThatFailsLeavesTheOldStateAndNoTemporary) {
  const testing::TemporaryDirectory folder;
  const ScanCrashLoopConfiguration configuration;
  const ScanCrashLoopStateFile file(folder.path(), configuration);
  ScanCrashLoopPersistedState small = crashLoopStateWithIncidents(1);
  const std::string before = *ScanCrashLoopStateFile::encode(small, configuration);
  ASSERT_TRUE(file.write(before));
  ScanCrashLoopPersistedState large = crashLoopStateWithIncidents(100);
  // A hundred incidents take far more than the 4096 bytes allowed below, so the write is sure to
  // hit the limit.
  const std::string after = *ScanCrashLoopStateFile::encode(large, configuration);

  // The disk refuses the bytes: a file-size limit below the document, in a child of its own.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process when a file grows past the limit. Once it is
    // ignored, the write call returns an error instead, and that error is what write() has to
    // handle.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto written = file.write(after);
    // _exit() leaves without running the exit handlers or flushing the output buffers copied from
    // the parent. The result goes back as the exit code, since an expectation that failed in the
    // child would not be counted in the parent.
    _exit(!written && written.error() == CrashLoopIssue::storageUnavailable ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write failed as storageUnavailable";
  EXPECT_EQ(crashLoopFileBytes(file.path()), before);
  // The folder may hold nothing but the state file, so a partly written file under another name
  // would be found here.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path().filename(), "state.json") << "left behind: " << entry.path();
  }
}

TEST(ScanCrashLoopStateFileTest, NeverWritesThroughALinkOrOverAFolder) {
  const testing::TemporaryDirectory folder;
  const ScanCrashLoopConfiguration configuration;
  // This file stands outside the state folder and shows whether a write followed the link.
  const std::string elsewhere = folder.writeFile("elsewhere.json", "untouched");
  std::filesystem::create_directory(folder / "v1");
  std::filesystem::create_symlink(elsewhere, folder / "v1/state.json");
  EXPECT_EQ(ScanCrashLoopStateFile(folder / "v1", configuration).write("{}"), std::unexpected(CrashLoopIssue::unsafeStorage));
  EXPECT_EQ(crashLoopFileBytes(elsewhere), "untouched");

  // Here the folder is a link and not the file, and the write must be refused just the same.
  std::filesystem::create_directory_symlink(folder / "v1", folder / "linked");
  EXPECT_EQ(ScanCrashLoopStateFile(folder / "linked", configuration).write("{}"),
            std::unexpected(CrashLoopIssue::unsafeStorage));
  // This creates a folder named state.json where the file belongs.
  std::filesystem::create_directories(folder / "v2/state.json");
  EXPECT_EQ(ScanCrashLoopStateFile(folder / "v2", configuration).write("{}"), std::unexpected(CrashLoopIssue::unsafeStorage));
}

}  // namespace
}  // namespace quorrel
