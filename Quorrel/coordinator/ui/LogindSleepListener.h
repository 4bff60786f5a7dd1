#pragma once

#include <QObject>

#include <functional>

namespace quorrel {

// Hears logind announce the end of a sleep (PrepareForSleep(false) on the system bus) and calls
// its handler, on the Qt main thread. Listens from construction until destruction.
class LogindSleepListener : public QObject {
  Q_OBJECT

 public:
  explicit LogindSleepListener(std::function<void()> onWake);
  ~LogindSleepListener() override;

  // Whether the system bus took the subscription.
  bool isListening() const { return isListening_; }

 private Q_SLOTS:
  void prepareForSleep(bool starting);

 private:
  std::function<void()> onWake_;
  bool isListening_ = false;
};

}  // namespace quorrel
