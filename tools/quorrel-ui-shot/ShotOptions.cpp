/*
 * Turns the command line into one `ShotOptions` value, or into a message that says what was wrong.
 * The parser handles options without a value itself and passes the rest, with the argument that
 * follows, to a function that stores and checks them. Both count the surfaces named, and rules
 * that span several options are checked after the loop, so options may come in either order. Where
 * several options write the same field, the later one wins.
 */
#include "tools/quorrel-ui-shot/ShotOptions.h"

#include <charconv>
#include <optional>

#include <fmt/format.h>

#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/preferences/LeaderboardRowDesign.h"
#include "Quorrel/preferences/SemanticColorMode.h"
#include "Quorrel/search/InvestigationFilterMode.h"
#include "core/cliprotocol/QuorrelCLIVisualizationKinds.h"

namespace quorrel {
namespace {

// The whole text has to be the number: "12" parses, while "12px" stops early and gives nothing.
// Empty text, a leading space or plus sign, and a number outside the type's range give nothing as
// well.
template <typename Number>
std::optional<Number> shotNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? std::optional(value) : std::nullopt;
}

// "1280x800" gives 1280 by 800. The text is split at the first 'x', so "1280x800x2" leaves "800x2"
// as the height and fails, as does "1280x" with its empty height. Zero and negative sides are
// refused.
std::optional<UITestLaunchConfiguration::WindowSize> shotWindowSize(std::string_view text) {
  const auto cross = text.find('x');
  if (cross == std::string_view::npos) {
    return std::nullopt;
  }
  const auto width = shotNumber<double>(text.substr(0, cross));
  const auto height = shotNumber<double>(text.substr(cross + 1));
  if (!width || !height || *width <= 0 || *height <= 0) {
    return std::nullopt;
  }
  return UITestLaunchConfiguration::WindowSize{*width, *height};
}

// Applies one option that takes a value; false when the option or its value is not known.
bool applyShotOption(ShotOptions& options, std::string_view flag, std::string_view value, int& surfaces) {
  // Counts the surface even when its name is empty; the false result then ends parsing with an
  // error.
  const auto setSurface = [&](ShotForm form) {
    options.form = form;
    options.name = value;
    ++surfaces;
    return !value.empty();
  };
  if (flag == "--scenario") {
    // The tool's own flow through saving and reopening a scan, which no app launch presents.
    if (value == "saved-scan" || value == "age-size" || value == "duplicates" || value == "search") {
      return setSurface(ShotForm::scenario);
    }
    const auto scenario = fromRawValue<UITestLaunchConfiguration::Scenario>(value);
    if (scenario) {
      options.configuration.scenario = *scenario;
    }
    return setSurface(ShotForm::scenario) && scenario;
  }
  if (flag == "--widget") {
    return setSurface(ShotForm::widget);
  }
  if (flag == "--dialog") {
    return setSurface(ShotForm::dialog);
  }
  // The windows of one scan source: the folder is the source.
  if (flag == "--placeholder" || flag == "--forgotten" || flag == "--icon-palette") {
    options.configuration.scanRoot = std::string(value);
    options.form = ShotForm::widget;
    // Dropping the two dashes gives the widget's name: "--icon-palette" becomes "icon-palette".
    options.name = flag.substr(2);
    ++surfaces;
    // Only an absolute path is accepted, which also rules out an empty one.
    return value.starts_with('/');
  }
  // An opened saved scan's window: the file is the document.
  if (flag == "--saved-scan") {
    options.savedScanFile = std::string(value);
    options.form = ShotForm::widget;
    options.name = "saved-scan";
    ++surfaces;
    return !value.empty();
  }
  // The saved-scan progress panel's operation, "open" or "save".
  if (flag == "--operation") {
    // The same field serves `--page`, `--submenu` and `--state`, so the last of them on the
    // command line decides.
    options.state = value;
    return value == "open" || value == "save";
  }
  if (flag == "--volumes") {
    options.volumesFile = std::string(value);
    return !value.empty();
  }
  if (flag == "--icon-previews") {
    options.mode = ShotOptions::Mode::iconPreviews;
    ++surfaces;
    const auto side = shotNumber<int>(value);
    options.previewSide = side.value_or(0);
    // The side may be 8 to 1024, both included. Text that is not a number has stored 0 above and
    // is refused here.
    return side && *side >= 8 && *side <= 1024;
  }
  // The Feature Guide's page: "access", "topic", "volumes" or "complete".
  if (flag == "--page") {
    options.state = value;
    return !value.empty();
  }
  if (flag == "--submenu") {
    options.state = value;
    return !value.empty();
  }
  if (flag == "--state") {
    // Each surface knows its own states; the viewer's are read here, the rest by their surface.
    using State = ViewerShotSettings::State;
    options.state = value;
    // A name unknown to the viewer falls back to live instead of failing, since it may be a state
    // of another surface. The viewer scenario's own check comes at the end of `parseShotOptions`.
    options.viewer.state = value == "aborted"       ? State::aborted
                           : value == "unavailable" ? State::unavailable
                           : value == "scanning"    ? State::scanning
                                                    : State::live;
    return !value.empty();
  }
  if (flag == "--duplicates-state") {
    options.duplicates.state = value;
    return value == "running" || value == "detail" || value == "picker";
  }
  if (flag == "--section") {
    options.section = value;
    return !value.empty();
  }
  if (flag == "--placement") {
    options.surfaceMode = value;
    return !value.empty();
  }
  if (flag == "--scan-root") {
    // Taken as given, even when empty; whether the folder is needed or usable is left to the code
    // that renders the surface.
    options.configuration.scanRoot = std::string(value);
    return true;
  }
  if (flag == "--support-dir") {
    options.configuration.supportDirectory = value;
    return true;
  }
  if (flag == "--size") {
    options.configuration.viewerWindowSize = shotWindowSize(value);
    // A size that could not be read has left the field empty, and that is what refuses the option.
    return options.configuration.viewerWindowSize.has_value();
  }
  if (flag == "--scale") {
    options.scale = shotNumber<double>(value);
    return options.scale && *options.scale >= 1 && *options.scale <= 4;
  }
  if (flag == "--visualization") {
    options.viewer.visualization = std::string(value);
    // "icicle" is accepted beside the kinds the CLI knows.
    return QuorrelCLIVisualizationKinds::isKnown(value) || value == "icicle";
  }
  if (flag == "--metric") {
    options.viewer.ageSizeMetric = std::string(value);
    return value == "allocatedBytes" || value == "fileCount";
  }
  if (flag == "--quick-filter") {
    options.viewer.quickFilter = std::string(value);
    return !value.empty();
  }
  if (flag == "--naming-sheet") {
    options.viewer.namingSheet = std::string(value);
    return value == "save" || value == "rename";
  }
  if (flag == "--naming-text") {
    options.viewer.namingText = std::string(value);
    return true;
  }
  if (flag == "--leaderboard-design") {
    options.viewer.leaderboardDesign = std::string(value);
    // The text is what gets stored; the conversion serves to refuse unknown names early. The file
    // kind, filter mode, colour mode and category options work the same way.
    return fromRawValue<LeaderboardRowDesign>(value).has_value();
  }
  if (flag == "--file-kind") {
    options.viewer.fileKind = std::string(value);
    return fromRawValue<FileKindCategory>(value).has_value();
  }
  if (flag == "--zoom") {
    options.viewer.zoom = std::string(value);
    return !value.empty();
  }
  if (flag == "--select") {
    // May be given several times: the values add up in command-line order, whereas repeating most
    // other options replaces the earlier value.
    options.viewer.select.emplace_back(value);
    return !value.empty();
  }
  if (flag == "--filter") {
    options.viewer.filter = std::string(value);
    return !value.empty();
  }
  if (flag == "--filter-mode") {
    options.viewer.filterMode = std::string(value);
    return fromRawValue<InvestigationFilterMode>(value).has_value();
  }
  if (flag == "--file-list") {
    options.viewer.fileList = std::string(value);
    return value == "details" || value == "columns";
  }
  if (flag == "--file-list-placement") {
    options.viewer.fileListPlacement = std::string(value);
    return value == "bottom" || value == "side";
  }
  if (flag == "--preview-file") {
    options.previewFile = std::string(value);
    return !value.empty();
  }
  if (flag == "--target") {
    options.dialog.target = std::string(value);
    return value.starts_with('/');
  }
  if (flag == "--reclaim") {
    options.dialog.reclaimBytes = shotNumber<std::int64_t>(value);
    // Zero bytes is a valid amount; negative numbers and text that is not a whole number are
    // refused.
    return options.dialog.reclaimBytes && *options.dialog.reclaimBytes >= 0;
  }
  if (flag == "--menu") {
    options.viewer.menu = std::string(value);
    return !value.empty();
  }
  if (flag == "--context-menu") {
    options.viewer.contextMenu = std::string(value);
    return true;
  }
  if (flag == "--then-open") {
    options.viewer.thenOpen = std::string(value);
    return !value.empty();
  }
  if (flag == "--mode") {
    options.viewer.colorMode = std::string(value);
    return fromRawValue<SemanticColorMode>(value).has_value();
  }
  if (flag == "--category") {
    options.viewer.category = std::string(value);
    return fromRawValue<FileKindCategory>(value).has_value();
  }
  if (flag == "--hover") {
    const auto comma = value.find(',');
    // For "120,48.5" this reads "120" and the next line "48.5". With no comma the position is
    // npos, so the whole text is read as x.
    const auto x = shotNumber<double>(value.substr(0, comma));
    // The npos test is needed because npos + 1 wraps to 0, and a lone "120" would then be read as
    // y too and accepted.
    const auto y = comma == std::string_view::npos ? std::nullopt : shotNumber<double>(value.substr(comma + 1));
    if (x && y) {
      options.viewer.hover = std::pair(*x, *y);
    }
    return x && y;
  }
  if (flag == "--make-changes") {
    const auto count = shotNumber<int>(value);
    options.viewer.makeChanges = count.value_or(0);
    return count && *count >= 0;
  }
  if (flag == "--out") {
    options.out = value;
    return !value.empty();
  }
  // An unknown option ends here, and the caller reports it with the same message as a bad value.
  return false;
}

}  // namespace

// Parsing starts at the first element, so the span must not include the program's name. The first
// mistake stops it, and no partly filled options are returned.
std::expected<ShotOptions, std::string> parseShotOptions(std::span<const std::string_view> arguments) {
  ShotOptions options;
  int surfaces = 0;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string_view flag = arguments[index];
    if (flag == "--dark") {
      options.dark = true;
    } else if (flag == "--separate") {
      options.viewer.separateWindows = true;
    } else if (flag == "--save-starting-scan") {
      options.viewer.saveStartingScan = true;
    } else if (flag == "--growth-baseline") {
      // A starting scan of the tree itself, and the treemap coloured against it.
      options.viewer.saveStartingScan = true;
      // Writes the same field as `--mode`, so whichever of the two comes later sets the colouring.
      options.viewer.colorMode = "growthDelta";
    } else if (flag == "--list-windows") {
      options.viewer.listWindows = true;
    } else if (flag == "--read-only") {
      options.viewer.readOnly = true;
    } else if (flag == "--view-only") {
      options.viewer.viewOnly = true;
    } else if (flag == "--lesson") {
      options.viewer.lesson = true;
    } else if (flag == "--diagnostics") {
      options.viewer.diagnostics = true;
    } else if (flag == "--watch-timing") {
      options.viewer.watchTiming = true;
    } else if (flag == "--scan-incomplete") {
      // Sets the viewer's state directly and leaves `options.state` alone; a later `--state`
      // overrides it.
      options.viewer.state = ViewerShotSettings::State::scanning;
    } else if (flag == "--legend") {
      options.viewer.legend = true;
    } else if (flag == "--free-space") {
      options.viewer.freeSpace = true;
    } else if (flag == "--hide-other-used") {
      options.viewer.hideOtherUsed = true;
    } else if (flag == "--color-blind") {
      options.storage.colorBlind = true;
    } else if (flag == "--expanded") {
      options.storage.expanded = true;
    } else if (flag == "--print-menus") {
      options.mode = ShotOptions::Mode::printMenus;
      ++surfaces;
    } else if (flag == "--duplicates-run") {
      options.duplicates.run = true;
    } else if (flag == "--recovery") {
      options.recovery = true;
    } else if (flag == "--grab-display") {
      options.mode = ShotOptions::Mode::grabDisplay;
      ++surfaces;
    } else if (index + 1 >= arguments.size()) {
      // Options that stand alone were handled above, so one of them may end the line. Whatever
      // gets this far needs a following argument, and an unknown word in last place is reported as
      // lacking a value too.
      return std::unexpected(fmt::format("{} needs a value", flag));
    } else if (!applyShotOption(options, flag, arguments[++index], surfaces)) {
      // The condition has already moved `index` on to the value, so this prints the option and its
      // value. The next argument is taken whatever it looks like: in "--out --dark" the file is
      // named "--dark".
      return std::unexpected(fmt::format("unknown option or value: {} {}", flag, arguments[index]));
    }
  }
  // Exactly one surface is needed: none and two both fail, and repeating the same surface option
  // counts as two.
  if (surfaces != 1) {
    return std::unexpected(
        "name one surface: --scenario, --widget, --dialog, --placeholder, --forgotten, --icon-palette, "
        "--saved-scan, --icon-previews, --grab-display or --print-menus");
  }
  // Printing the menus is the one mode that may go without an output file.
  if (options.out.empty() && options.mode != ShotOptions::Mode::printMenus) {
    return std::unexpected("--out FILE is required");
  }
  // Checked after the loop because `--state` may come before `--scenario`. It holds for the viewer
  // scenario alone, so a state such as "draft" passes here for the search scenario.
  const bool viewerState = options.state.empty() || options.state == "live" || options.state == "scanning" ||
                           options.state == "aborted" || options.state == "unavailable";
  if (options.form == ShotForm::scenario && options.name == "viewer" && !viewerState) {
    return std::unexpected("the viewer's --state is live, scanning, aborted or unavailable, not " + options.state);
  }
  return options;
}

}  // namespace quorrel
