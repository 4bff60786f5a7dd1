#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quorrel/preferences/PreferenceSession.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/fs/TemporaryDirectory.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel::testing {

// A settings folder of its own, with a test clock pacing the saves.
struct SettingsFolder {
  std::shared_ptr<UserDefaults> open(std::string_view domain = "ca.norrick.Quorrel") {
    return UserDefaults::open(domain, UserDefaultsStorage{directory.path(), &clock, std::chrono::milliseconds(500)});
  }

  TemporaryDirectory directory;
  ManualClock clock;
};

// A test with a settings store of its own.
class SettingsDefaultsTest : public ::testing::Test {
 protected:
  SettingsFolder folder;
  std::shared_ptr<UserDefaults> defaults = folder.open();
};

// The preference session made current by a test, replaced at the end by one in memory, so that
// no test's folder outlives it in the process-wide session.
class PreferenceSessionTest : public ::testing::Test {
 protected:
  void TearDown() override {
    PreferenceSession::configureAtLaunch(false, UserDefaults::open("ca.norrick.Quorrel", UserDefaultsStorage{}));
  }

  SettingsFolder folder;
  std::shared_ptr<UserDefaults> standard = folder.open();
};

// Records the notifications of some names posted on the default centre.
class PostedNotifications {
 public:
  explicit PostedNotifications(std::vector<std::string_view> names) {
    for (std::string_view name : names) {
      tokens_.push_back(NotificationCenter::defaultCenter().addObserver(
          std::string(name), [this](const Notification& notification) { posted.push_back(notification); }));
    }
  }
  std::vector<Notification> posted;

 private:
  std::vector<NotificationObserverToken> tokens_;
};

}  // namespace quorrel::testing
