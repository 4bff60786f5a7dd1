#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/scanner/EntrySettlePolicy.h"
#include "core/scanner/FilesystemEnumerating.h"
#include "core/scanner/ScanIOBroker.h"

namespace quorrel {

// Walks a scan root on a local volume with fts: symbolic links are never followed, the working
// directory is never changed and no other device is entered.
//
// A hand-off to the broker's worker costs far more than an fts step, so each broker call reads
// ahead a page of up to 256 steps, and next() hands them out without crossing threads. Because
// fts must hear about a skipped directory before it reads on, every entry is settled on the
// worker by the caller's EntrySettlePolicy; the entry step carries that decision in `presettled`
// and settleCurrentEntry has nothing left to do. Directory completions and their represented-node
// counts are kept in the fts entries themselves (fts_number), without a table of their own.
//
// The whole walk counts as the scan root: a page that exceeds its deadline yields timedOut for
// the root, and its abandoned worker closes the stream when it returns.
class FastLocalFilesystemEnumerator final : public FilesystemEnumerating {
 public:
  static constexpr double defaultReadTimeoutSeconds = 10.0;
  static constexpr std::size_t pageCapacity = 256;

  // Opens the walk of `rootPath`; nullptr when fts cannot open it. Runs fts_open on the calling
  // thread: call it inside a broker call. `broker` runs every later fts call of this walk and
  // must carry no default deadline (ScanIOPolicy::local()): the close after a release is repeated
  // until it has run. A page read gets `readTimeoutSeconds` (at least a millisecond), pushed out
  // by every entry it reads.
  static std::unique_ptr<FastLocalFilesystemEnumerator> open(
      std::string rootPath, std::shared_ptr<ScanIOBroker> broker, EntrySettlePolicy settlePolicy,
      double readTimeoutSeconds = defaultReadTimeoutSeconds);

  // A walk still open is closed through the broker on a thread of its own; the caller never
  // waits for the file system.
  ~FastLocalFilesystemEnumerator() override;
  FastLocalFilesystemEnumerator(const FastLocalFilesystemEnumerator&) = delete;
  FastLocalFilesystemEnumerator& operator=(const FastLocalFilesystemEnumerator&) = delete;

  OrderedFilesystemEnumerationStep next(std::stop_token stop) override;
  // Entries arrive settled by the policy, and the walk has already moved past them.
  void settleCurrentEntry(std::stop_token stop, bool descend, bool tracksCompletion,
                          std::optional<HardlinkID> filesystemIdentity) override;

 private:
  class Walk;

  FastLocalFilesystemEnumerator(std::shared_ptr<Walk> walk, std::shared_ptr<ScanIOBroker> broker,
                                double readTimeoutSeconds);

  OrderedFilesystemEnumerationStep takeStep();

  // Shared with the work of a page read, which may outlive the enumerator when abandoned.
  std::shared_ptr<Walk> walk_;
  std::shared_ptr<ScanIOBroker> broker_;
  const double readTimeoutSeconds_;
  std::vector<OrderedFilesystemEnumerationStep> page_;
  std::size_t nextStep_ = 0;
  bool finished_ = false;
};

}  // namespace quorrel
