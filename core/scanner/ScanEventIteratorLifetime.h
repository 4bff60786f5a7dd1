#pragma once

#include <memory>

namespace quorrel {

class ScanEventStreamLifetime;

// Held by the first iterator of a stream only: when that iterator goes away, the stream is
// cancelled, even if no one calls a cancel operation.
class ScanEventIteratorLifetime {
 public:
  explicit ScanEventIteratorLifetime(std::shared_ptr<ScanEventStreamLifetime> lifetime);
  ~ScanEventIteratorLifetime();
  ScanEventIteratorLifetime(const ScanEventIteratorLifetime&) = delete;
  ScanEventIteratorLifetime& operator=(const ScanEventIteratorLifetime&) = delete;

  void cancelStream();
  ScanEventStreamLifetime& lifetime() const { return *lifetime_; }

 private:
  std::shared_ptr<ScanEventStreamLifetime> lifetime_;
};

}  // namespace quorrel
