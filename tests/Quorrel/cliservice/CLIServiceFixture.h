#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Quorrel/cliservice/QuorrelCLIService.h"
#include "core/cliprotocol/QuorrelCLIEndpoint.h"
#include "core/cliprotocol/QuorrelCLIEndpointFiles.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/cliservice/CLIServiceTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel::testing {

// Services on a test main queue and clock, sharing one service folder as the instances of one
// user do. Every service made here is stopped, and its folder work finished, before the test ends.
class CLIServiceFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const auto& service : services) {
      service->stop();
      bool stopped = false;
      service->registrar().stop([&stopped] { stopped = true; });
      drainUntil([&stopped] { return stopped; });
    }
  }

  std::shared_ptr<QuorrelCLIService> makeService(
      QuorrelCLIInstanceIdentity identity = QuorrelCLIInstanceIdentity::startingAt(std::chrono::system_clock::now()),
      std::shared_ptr<QuorrelCLIActivityRecording> activity = nullptr) {
    auto service = QuorrelCLIService::create({
        .handlers = handlers,
        .analyticsAvailable = false,
        .analyticsActivity = std::move(activity),
        .instance = std::move(identity),
        .serviceDirectory = directory,
        .ownership = nullptr,
        .mainQueue = mainQueue,
        .clock = clock,
        .events = events,
        .fastState = [] { return sampleFastState(); },
        .listenerLimits = {},
    });
    services.push_back(service);
    return service;
  }

  // Runs main-queue work until `done` holds; only a broken service makes it wait long.
  bool drainUntil(const std::function<bool()>& done) { return mainQueue.drainUntil(done, std::chrono::seconds(20)); }

  // Lets one supervision period pass and waits until every supervising service has finished the
  // step it started (it then schedules the next). The listeners' connection deadlines share the
  // clock: those not due within the period stay pending throughout, so they are counted too.
  void supervise() {
    mainQueue.drain();
    std::size_t supervising = 0;
    for (const auto& service : services) {
      supervising += service->registrar().isSupervising() ? 1 : 0;
    }
    const std::size_t pending = std::max(supervising, clock.pendingTaskCount());
    clock.advance(QuorrelCLIServiceRegistrar::supervisionPeriod);
    ASSERT_TRUE(drainUntil([&] { return clock.pendingTaskCount() >= pending; }));
  }

  std::optional<QuorrelCLIEndpointDescriptor> descriptorOnDisk() const {
    auto read = QuorrelCLIEndpointFiles::readDescriptor(directory);
    return read ? std::optional(*read) : std::nullopt;
  }

  bool isOwningWithPort(const std::shared_ptr<QuorrelCLIService>& service) const {
    const auto* owning = std::get_if<QuorrelCLIServiceRegistrar::Owning>(&service->registrar().state());
    return owning && owning->port && owning->port == service->listenerPort();
  }

  // Starts `service` and waits until it owns the service and has published its descriptor.
  void startOwner(const std::shared_ptr<QuorrelCLIService>& service) {
    service->start();
    ASSERT_TRUE(drainUntil([&] { return isOwningWithPort(service) && namesInstance(service); }));
  }

  bool namesInstance(const std::shared_ptr<QuorrelCLIService>& service) const {
    const auto descriptor = descriptorOnDisk();
    return descriptor && descriptor->instance == service->instance() && descriptor->port == service->listenerPort() &&
           descriptor->authorization == service->authorization();
  }

  std::string descriptorPath() const { return QuorrelCLIEndpoint::descriptorPath(directory); }
  std::string lockPath() const { return QuorrelCLIEndpoint::lockPath(descriptorPath()); }

  static mode_t permissions(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
  }

  TemporaryDirectory home;
  std::string directory = home / "Quorrel";
  MainQueue mainQueue;
  ManualClock clock;
  std::shared_ptr<RecordedServiceEvents> events = std::make_shared<RecordedServiceEvents>();
  std::shared_ptr<FakeCommandHandlers> handlers = std::make_shared<FakeCommandHandlers>();
  std::vector<std::shared_ptr<QuorrelCLIService>> services;
};

}  // namespace quorrel::testing
