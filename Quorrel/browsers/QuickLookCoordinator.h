#pragma once

#include <sys/types.h>

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/access/OperationAccessContext.h"
#include "core/scanner/ScanIOBroker.h"
#include "platform/dispatch/Executor.h"
#include "platform/format/RawValueEnum.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Why an item could not be previewed; the raw values are stable codes.
enum class QuickLookFailure { missing, unreadable, metadataUnavailable, panelUnavailable, accessUnavailable };

template <>
struct RawValueNames<QuickLookFailure> {
  static constexpr std::array<std::string_view, 5> names{"quick_look_missing", "quick_look_unreadable",
                                                         "quick_look_metadata_unavailable",
                                                         "quick_look_panel_unavailable", "quick_look_access_unavailable"};
};

// The sentence the user reads for a failure.
std::string_view quickLookFailureText(QuickLookFailure failure);

// What a preview shows of one item, read on a broker worker: its facts, and what the host's
// reader prepared from its first bytes (an image, the head of a text) to show without touching
// the disk again.
struct QuickLookItem {
  std::string path;
  bool isReachable = false;
  std::optional<bool> isReadable;  // absent when it could not be told
  bool isDirectory = false;
  std::optional<std::int64_t> logicalSize;
  std::optional<Timestamp> modified;
  std::any content;
};

// Reads an item's facts with lstat and access(R_OK), never following a final link.
QuickLookItem readQuickLookItemFacts(const std::string& path);

// Where previews are shown: the app's preview window, or a test's recorder. Main queue only.
class QuickLookPresenter {
 public:
  virtual ~QuickLookPresenter();
  virtual void present(const QuickLookItem& item) = 0;
  virtual void reportFailure(QuickLookFailure failure) = 0;
  virtual void close() = 0;
};

// The one way the app previews a scanned item, inside the app and never by handing the file to
// another program (which could run it). Each preview needs the access context of an open viewer
// root holding the item; the item is read on a broker under a deadline, and only the newest
// request reaches the presenter. Main queue only.
class QuickLookCoordinator : public std::enable_shared_from_this<QuickLookCoordinator> {
 public:
  enum class Outcome { presented, failed, superseded };
  using ItemReader = std::function<QuickLookItem(const std::string& path, const ScanIOControl& control)>;

  static constexpr double readDeadlineSeconds = 10.0;

  static std::shared_ptr<QuickLookCoordinator> make(Executor& mainQueue, ItemReader reader,
                                                    std::shared_ptr<QuickLookPresenter> presenter,
                                                    Clock& clock = Clock::system());

  // The key a root is registered under: standardised, without a trailing "/" ("/" stays "/").
  static std::string rootKey(std::string_view rootPath);

  void setAccessContext(std::shared_ptr<OperationAccessContext> context, std::string_view rootPath);
  // Forgets the root; a request or preview under it is cancelled and closed, its lease ended.
  void removeAccessContext(std::string_view rootPath);
  bool hasAccessContext(std::string_view rootPath) const { return contexts_.contains(rootKey(rootPath)); }

  // Supersedes any earlier request. `done`, when given, hears how this request ended.
  void preview(const std::string& path, std::function<void(Outcome)> done = {});

 private:
  QuickLookCoordinator(Executor& mainQueue, ItemReader reader, std::shared_ptr<QuickLookPresenter> presenter,
                       Clock& clock);

  // The registered root holding `path` most closely, or none.
  std::optional<std::string> rootHolding(const std::string& path) const;
  void finish(const QuickLookItem& item, const std::function<void(Outcome)>& done);
  void endRequest();

  Executor& mainQueue_;
  const ItemReader reader_;
  const std::shared_ptr<QuickLookPresenter> presenter_;
  ScanIOBroker broker_;
  std::map<std::string, std::shared_ptr<OperationAccessContext>> contexts_;
  std::uint64_t generation_ = 0;
  std::optional<std::stop_source> activeRequest_;
  std::unique_ptr<SecurityScopeAccessLease> activeLease_;
  std::optional<std::string> activeRoot_;
};

}  // namespace quorrel
