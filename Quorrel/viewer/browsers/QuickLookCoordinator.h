#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/access/OperationAccessContext.h"
#include "core/scanner/ScanIOBroker.h"
#include "platform/dispatch/Executor.h"
#include "platform/format/RawValueEnum.h"
#include "platform/fs/CloudResidency.h"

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

// What the preview needs to know of an item, read without opening it.
struct QuickLookResourceSnapshot {
  bool isReachable = false;
  std::optional<bool> isReadable;  // absent when it could not be told
  bool isDirectory = false;
  bool isUbiquitousItem = false;
  std::optional<CloudDownloadingStatus> downloadingStatus;
  std::optional<std::int64_t> logicalSize;
  std::optional<std::int64_t> allocatedSize;
  bool isInCloudStorage = false;  // under a file-provider folder ("/Library/CloudStorage/")

  // Showing a file whose content a provider keeps elsewhere could start a download.
  bool requiresDownloadConfirmation() const;

  friend bool operator==(const QuickLookResourceSnapshot&, const QuickLookResourceSnapshot&) = default;
};

// Why the facts of a reachable item could not be read.
enum class QuickLookReadError { permissionDenied, unavailable };

using QuickLookResourceReader =
    std::function<std::expected<QuickLookResourceSnapshot, QuickLookReadError>(const std::string& path)>;

// The app's reader: lstat and faccessat only, never following a final link nor opening the item.
std::expected<QuickLookResourceSnapshot, QuickLookReadError> readQuickLookResourceSnapshot(const std::string& path);

// How one preview request ended; `failure` is set exactly for `failed`.
struct QuickLookRequestOutcome {
  enum class Kind { failed, presented, cancelledDownload, superseded };
  Kind kind = Kind::superseded;
  std::optional<QuickLookFailure> failure;

  static QuickLookRequestOutcome failed(QuickLookFailure why) { return {Kind::failed, why}; }
  static QuickLookRequestOutcome presented() { return {Kind::presented, std::nullopt}; }
  static QuickLookRequestOutcome cancelledDownload() { return {Kind::cancelledDownload, std::nullopt}; }
  static QuickLookRequestOutcome superseded() { return {Kind::superseded, std::nullopt}; }

  friend bool operator==(const QuickLookRequestOutcome&, const QuickLookRequestOutcome&) = default;
};

// The interactions the coordinator leaves to the app: the one preview panel, the failure alert
// and the download question. Main queue only.
class QuickLookPresenter {
 public:
  virtual ~QuickLookPresenter();
  // Shows the item in the panel; false when the panel cannot be shown.
  virtual bool showPanel(const std::string& path) = 0;
  virtual bool isPanelVisible() const = 0;
  virtual void closePanel() = 0;
  virtual void alertFailure(QuickLookFailure failure) = 0;
  // Answers later, on the main queue, true only when the user allowed the download.
  virtual void confirmDownload(const std::string& path, std::function<void(bool)> answer) = 0;
};

// A host's replacements for the presenter's interactions; each unset one leaves it to the presenter.
struct QuickLookHooks {
  std::function<void(const std::string& path, std::function<void(bool)> answer)> confirmation;
  std::function<bool(const std::string& path)> presentation;
  std::function<void(QuickLookFailure)> feedback;
};

// The one way the app previews a scanned item, and the panel's data source. Each preview needs
// the access context of an open viewer root holding the item and keeps a lease on it while the
// panel shows the item; the item's facts are read on a broker under a deadline without reading
// its contents; only the newest request reaches the panel; every refusal is reported once.
// Main queue only.
class QuickLookCoordinator : public std::enable_shared_from_this<QuickLookCoordinator> {
 public:
  using Done = std::function<void(const QuickLookRequestOutcome&)>;

  static constexpr double readDeadlineSeconds = 10.0;

  // `presenter` may be null: the panel is then unavailable and failures go only to the hooks.
  static std::shared_ptr<QuickLookCoordinator> make(Executor& mainQueue, QuickLookResourceReader reader,
                                                    std::shared_ptr<QuickLookPresenter> presenter,
                                                    Clock& clock = Clock::system());

  // The key a root is registered under: standardised, without a trailing "/" ("/" stays "/").
  static std::string rootKey(std::string_view rootPath);

  void setHooks(QuickLookHooks hooks) { hooks_ = std::move(hooks); }

  void setAccessContext(std::shared_ptr<OperationAccessContext> context, std::string_view rootPath);
  // Forgets the root; a request or preview under it is cancelled, its panel closed, its lease ended.
  void removeAccessContext(std::string_view rootPath);
  bool hasAccessContext(std::string_view rootPath) const { return contexts_.contains(rootKey(rootPath)); }

  // Supersedes any earlier request. `done`, when given, hears how this request ended.
  void preview(const std::string& path, Done done = {});

  // Shows or forwards one failure and returns it.
  QuickLookFailure reportFailure(QuickLookFailure failure);

  // The panel's data source.
  std::size_t numberOfPreviewItems() const { return previewItems_.size(); }
  std::optional<std::string> previewItem(std::size_t index) const;

  bool holdsLease() const { return activeLease_ != nullptr; }

 private:
  using ReadResult = ScanIOResult<std::expected<QuickLookResourceSnapshot, QuickLookReadError>>;

  QuickLookCoordinator(Executor& mainQueue, QuickLookResourceReader reader,
                       std::shared_ptr<QuickLookPresenter> presenter, Clock& clock);

  // The registered root holding `path` most closely, or none.
  std::optional<std::string> rootHolding(const std::string& path) const;
  bool isCurrent(std::uint64_t generation, const std::stop_token& stop) const {
    return generation == generation_ && !stop.stop_requested();
  }
  // The request body once the reader answered; calls `conclude` once, perhaps after a question.
  void judge(const std::string& path, std::uint64_t generation, const std::stop_token& stop, const ReadResult& read,
             const std::function<void(QuickLookRequestOutcome)>& conclude);
  QuickLookRequestOutcome present(const std::string& path, std::uint64_t generation, const std::stop_token& stop);
  void conclude(std::uint64_t generation, const QuickLookRequestOutcome& outcome, const Done& done);
  void endRequest();

  Executor& mainQueue_;
  const QuickLookResourceReader reader_;
  const std::shared_ptr<QuickLookPresenter> presenter_;
  QuickLookHooks hooks_;
  ScanIOBroker broker_;
  std::map<std::string, std::shared_ptr<OperationAccessContext>> contexts_;
  std::vector<std::string> previewItems_;
  std::uint64_t generation_ = 0;
  std::optional<std::stop_source> activeRequest_;
  std::unique_ptr<SecurityScopeAccessLease> activeLease_;
  std::optional<std::string> activeRoot_;
};

}  // namespace quorrel
