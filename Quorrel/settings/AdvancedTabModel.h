#pragma once

#include <array>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Executor.h"
#include "platform/format/RawValueEnum.h"
#include "platform/fs/FileError.h"
#include "platform/observation/ObservationSignal.h"

namespace quorrel {

class SoftwareUpdateSurface;

// The Advanced tab's sub-pages; the raw value is also the page's title.
enum class AdvancedSettingsDestination { privacyDiagnostics, scanDiagnostics, developerDiagnostics };

template <>
struct RawValueNames<AdvancedSettingsDestination> {
  static constexpr std::array<std::string_view, 3> names{"Privacy & Diagnostics", "Scan Diagnostics",
                                                         "Developer Diagnostics"};
};

// What the Advanced tab acts on besides the settings store.
struct AdvancedTabServices {
  std::shared_ptr<UserDefaults> defaults;
  std::shared_ptr<SoftwareUpdateSurface> softwareUpdates;  // none: nothing to turn back on
  // Erases the saved data and every setting (clearAllSavedData over the app's folders) without
  // blocking, and tells its answer on the main queue.
  using ClearAnswer = std::move_only_function<void(std::expected<void, FileError>)>;
  std::function<void(ClearAnswer)> clearSavedData;
  std::function<void()> quit;  // the app's ordered termination
  Executor* mainQueue = nullptr;  // where the quit is queued, after the sheet's action returns
};

// The Advanced tab: the two Feature Guide preferences, which sub-page is shown, and the two
// reset sheets with what they do. Main queue only.
class AdvancedTabModel {
 public:
  static constexpr std::string_view clearFailureText =
      "Quorrel couldn\u2019t clear all saved data. Your files are unchanged.";

  explicit AdvancedTabModel(AdvancedTabServices services);

  bool alwaysShowFeatureGuide() const { return alwaysShowFeatureGuide_; }
  // Writes "hide until new features" as the opposite (never removes it) when the value changes.
  void setAlwaysShowFeatureGuide(bool on);
  bool canForgetNeverForPrompts() const { return suppressAutomaticPrompts_; }
  void forgetNeverForPrompts();

  std::optional<AdvancedSettingsDestination> destination() const { return destination_; }
  void open(AdvancedSettingsDestination destination);
  void back();

  bool showsRestoreDefaultsSheet() const { return showsRestoreSheet_; }
  bool showsClearSavedDataSheet() const { return showsClearSheet_; }
  void requestRestoreDefaults();
  void requestClearSavedData();
  // Cancel in either sheet: nothing changes.
  void dismissSheet();

  // Restores every default, turns automatic update checks back on, reloads the channel and
  // re-reads the Feature Guide switches; then the sheet closes.
  void restoreDefaults();
  // Erases everything in the background; once done, queues the quit, or keeps the sheet open
  // with clearErrorMessage(). A second request while one runs does nothing.
  void clearSavedData();
  bool isClearingSavedData() const { return clearing_; }
  std::optional<std::string_view> clearErrorMessage() const { return clearError_; }

  ObservationSignal<> changed;

 private:
  void readFeatureGuidePreferences();

  AdvancedTabServices services_;
  bool alwaysShowFeatureGuide_ = false;
  bool suppressAutomaticPrompts_ = false;
  std::optional<AdvancedSettingsDestination> destination_;
  bool clearing_ = false;
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);  // what the clear's answer checks
  bool showsRestoreSheet_ = false;
  bool showsClearSheet_ = false;
  std::optional<std::string_view> clearError_;
};

}  // namespace quorrel
