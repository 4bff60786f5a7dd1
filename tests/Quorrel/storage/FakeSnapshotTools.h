#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Quorrel/storage/LocalSnapshotToolPaths.h"
#include "platform/fs/TemporaryDirectory.h"

namespace quorrel::testing {

// Two shell scripts standing in for the disk and backup tools. Each logs its arguments, one line
// per run, and answers a command ("info", "apfs-list", "apfs-listSnapshots", "listlocalsnapshots",
// "status", "deletelocalsnapshots") with the output and status given for it, or with empty output
// and status 0.
class FakeSnapshotTools {
 public:
  FakeSnapshotTools() {
    writeTool("diskutil");
    writeTool("tmutil");
  }

  LocalSnapshotToolPaths paths() const { return {directory_ / "diskutil", directory_ / "tmutil"}; }

  void respond(const std::string& command, const std::string& output, int status = 0) {
    std::ofstream(directory_ / (command + ".out"), std::ios::binary) << output;
    std::ofstream(directory_ / (command + ".status")) << status;
  }

  // The command runs `script` (sh) in place of a fixed answer.
  void run(const std::string& command, const std::string& script) {
    const std::string path = directory_ / (command + ".sh");
    std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
    ::chmod(path.c_str(), 0755);
  }

  // "diskutil info -plist /Volumes/Data\n..." for every run so far.
  std::string argvLog() const {
    std::ifstream log(directory_ / "argv.log");
    std::ostringstream text;
    text << log.rdbuf();
    return text.str();
  }

 private:
  void writeTool(const std::string& name) {
    const std::string dir = directory_.path();
    const std::string path = directory_ / name;
    std::ofstream(path) << "#!/bin/sh\n"
                        << "echo \"" << name << " $*\" >> '" << dir << "/argv.log'\n"
                        << "case \"$1\" in apfs) key=\"apfs-$2\" ;; *) key=\"$1\" ;; esac\n"
                        << "[ -x \"" << dir << "/$key.sh\" ] && exec \"" << dir << "/$key.sh\" \"$@\"\n"
                        << "[ -f \"" << dir << "/$key.out\" ] && cat \"" << dir << "/$key.out\"\n"
                        << "exit $(cat \"" << dir << "/$key.status\" 2>/dev/null || echo 0)\n";
    ::chmod(path.c_str(), 0755);
  }

  TemporaryDirectory directory_;
};

}  // namespace quorrel::testing
