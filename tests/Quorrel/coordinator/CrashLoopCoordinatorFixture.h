#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/crashloop/ScanCrashLoopStateFile.h"
#include "tests/Quorrel/coordinator/CommandLineFixture.h"
#include "tests/Quorrel/crashloop/CrashLoopTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel::testing {

// Answers the repeated-exit warning with the decision the test set, counting what it was shown.
class ScriptedWarning final : public ScanCrashLoopWarningPresenting {
 public:
  void presentRepeatedExitWarning(const ScanCrashLoopBlock& block, DecisionReply reply) override {
    shown.push_back(block.target.stableKey);
    reply(decision);
  }

  ScanCrashLoopWarningDecision decision = ScanCrashLoopWarningDecision::keepPaused;
  std::vector<std::string> shown;  // stable keys
};

// A coordinator with crash-loop protection on: a real controller over a state file in a scratch
// folder, at a fixed date, and a scripted warning. pause() writes evidence before make(), which
// lets the history load first so that admissions answer at once.
class CrashLoopCoordinatorFixture : public CommandLineFixture {
 protected:
  CrashLoopCoordinatorFixture() {
    controller = std::make_shared<ScanCrashLoopController>(
        std::make_unique<ScanCrashLoopStore>(stateDirectory(), ScanCrashLoopConfiguration{}, queue),
        crashLoopUuid(0xCC), [] { return crashLoopTime(0); });
    services.crashLoop = {controller, warning};
  }

  // Every write of the store reaches the disk before the queue it answers on goes.
  ~CrashLoopCoordinatorFixture() override {
    if (coordinator && !coordinator->isShuttingDown()) {
      coordinator->shutDown([] {});
      queue.drain();
    }
    flush();
  }

  AppCoordinator& make() {
    bool loaded = false;
    controller->admission("sha256:none", [&](ScanCrashLoopAdmission) { loaded = true; });
    EXPECT_TRUE(queue.drainUntil([&] { return loaded; }, std::chrono::seconds(20))) << "the history never loaded";
    return CommandLineFixture::make();
  }

  std::string stateDirectory() const { return stateFolder / "v1"; }

  // Adds two abnormal sessions that ended while `volume` was being read, the newer at `lastItem`.
  void pause(const VolumeInfo& volume, std::optional<std::string> lastItem = std::nullopt) {
    const ScanCrashLoopStateFile file(stateDirectory(), {});
    ScanCrashLoopPersistedState state = file.read().value().value_or(ScanCrashLoopPersistedState{});
    for (const std::uint8_t session : {1, 2}) {
      ScanCrashLoopIncident incident = crashLoopIncident("unused", crashLoopUuid(session), -100.0 / session);
      incident.target = *ScanCrashLoopAttempts::scanCrashLoopTarget(volume);
      incident.lastObservedPath = session == 2 ? lastItem : std::nullopt;
      state.incidents.push_back(std::move(incident));
    }
    ASSERT_TRUE(file.write(*ScanCrashLoopStateFile::encode(state, {})));
  }

  void flush() {
    bool flushed = false;
    controller->flush([&] { flushed = true; });
    EXPECT_TRUE(queue.drainUntil([&] { return flushed; }, std::chrono::seconds(20))) << "the store never flushed";
  }

  // What the state file holds once every write landed.
  ScanCrashLoopPersistedState stored() {
    flush();
    return ScanCrashLoopStateFile(stateDirectory(), {}).read().value().value_or(ScanCrashLoopPersistedState{});
  }

  std::vector<ScanCrashLoopPersistedAttempt> storedAttempts() {
    const ScanCrashLoopPersistedState state = stored();
    return state.currentSession ? state.currentSession->activeAttempts : std::vector<ScanCrashLoopPersistedAttempt>{};
  }

  bool admit(const VolumeInfo& volume, AnalyticsEvent::ScanSource source) {
    std::optional<bool> answer;
    coordinator->crashLoopAttempts().admitScanForCrashLoopProtection(volume, source, [&](bool admitted) { answer = admitted; });
    EXPECT_TRUE(queue.drainUntil([&] { return answer.has_value(); }, std::chrono::seconds(20)));
    return answer.value_or(false);
  }

  TemporaryDirectory stateFolder;
  std::shared_ptr<ScriptedWarning> warning = std::make_shared<ScriptedWarning>();
  std::shared_ptr<ScanCrashLoopController> controller;
};

}  // namespace quorrel::testing
