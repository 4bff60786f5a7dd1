/*
 * Supplies the symbol and the detail points that illustrate each guide topic. Symbols are picked
 * by the topic's position, details by a switch that builds a new list on each call. The automation
 * and privacy topic hands over to a separate builder, whose two flags let a caller ask for a
 * shorter or differently worded list. No state is kept, and all wording is fixed English text in
 * the code.
 */
#include "Quorrel/guide/FeatureGuideTopic.h"

namespace quorrel {

// The topic's numeric value is the index, so the array has to follow the enum's order: value 3
// gives "square.grid.2x2". A topic inserted in the middle of the enum needs its symbol at the same
// place, or the later topics take their neighbour's. The returned view refers to a string literal
// and outlives the local array.
std::string_view featureGuideTopicSymbolName(FeatureGuideTopic topic) noexcept {
  // The length is written out, so surplus symbols fail to compile, but a missing one compiles and
  // leaves an empty name at the end.
  constexpr std::array<std::string_view, 11> symbols{
      "tree",         "hand.raised",           "folder.badge.plus",      "square.grid.2x2",
      "scope",        "clock.arrow.circlepath", "magnifyingglass.circle", "shield.checkered",
      "slider.horizontal.3", "hand.raised",    "externaldrive",
  };
  return symbols[static_cast<std::size_t>(topic)];
}

std::vector<std::string> featureGuideTopicDetails(FeatureGuideTopic topic) {
  // There is no default label, which lets a compiler that checks switches over enums point out a
  // topic without a case.
  switch (topic) {
    case FeatureGuideTopic::welcome:
      // Each comma ends one point; adjacent literals without a comma are joined into a single
      // string. This list has four points although it spans more lines, and a stray comma at a
      // line break would cut a sentence in two. The same holds for the lists below.
      return {"Click an item to select it and see the same selection in the File Browser and Inspector.",
              "In Treemap, double-click a folder to browse its contents in the File Browser while keeping the map in "
              "place. Right-click and choose Zoom to… to focus the map on that folder.",
              "In Sunburst, double-click a folder to make it the chart's focus. Use Back and Forward for history, Up "
              "(Navigate → Parent Folder) for the parent, or Navigate → Scan Root for the top level.",
              "Every visualization names the exact folder or volume being scanned."};
    case FeatureGuideTopic::scanTargets:
      return {"Choose Folder scans only that folder and what is inside it, which is usually the quickest way to "
              "answer a focused question.",
              "Directory Treemaps can show scanned content, optional gray free space, and dotted estimated space used "
              "elsewhere.",
              "Whole-volume scans provide the broadest inventory; prioritized directories can be scanned first.",
              "Abort keeps coherent partial results. Network shares use honest snapshot mode when live updates are "
              "unavailable."};
    case FeatureGuideTopic::exploreStorage:
      // View names here are plain text with no link to the views themselves, so renaming a view
      // means editing these sentences too.
      return {"Treemap is the primary proportional view; Sunburst emphasizes hierarchy; Columns offers File "
              "Manager-style browsing.",
              "Largest Files ranks heavy items; Heatmap compares file kinds across directories; Growth compares the "
              "current scan with a saved starting scan.",
              "Toggle the color legend, free-space context, volume rail, and File Kinds panel when they help.",
              "Keyboard focus commands and arrow navigation let every major view work without a pointer."};
    case FeatureGuideTopic::findWhatMatters:
      return {"Search and include, exclude, or highlight filters create a connected investigation across views.",
              "Click File Kinds and constituents to inspect the files behind each category.",
              "Local Ollama, LM Studio, Hugging Face, GGUF, GGML, and Safetensors model artifacts are recognized "
              "without reading model contents; Tool Data also identifies well-known Docker, Podman, Xcode, and Steam "
              "locations.",
              "Quick Preview, the Inspector, and Reveal in File Manager help verify an item before acting."};
    case FeatureGuideTopic::understandChanges:
      // The fourth and fifth points carry their own numbers, "1." and "2.", inside the text. They
      // have to stay next to each other and in this order. The one-second interval is also fixed
      // wording and does not follow the setting's actual default.
      return {"Closing a viewer never stops an active scan. Completed closed snapshots stay reopenable only while "
              "retained under Settings → Resource Usage.",
              "Watch follows supported local volumes in the background and shows active scans and Watch performance.",
              "Changes lists created, modified, renamed, and deleted paths; its default update interval is one second.",
              "1. After a scan finishes, open Growth and choose Use This Scan to save your starting scan.",
              "2. Choose File → Re-scan Now to scan the same location again. Growth shows what was added, removed, or "
              "changed since that starting scan.",
              "Visualization update limits and adaptive post-scan cadence prevent redraw work from competing with "
              "scanning."};
    case FeatureGuideTopic::investigateThoroughly:
      return {"Coverage lists observed unreadable paths, exclusions, and optional system-file expectations.",
              "Storage Accounting distinguishes scanned allocation, basic free capacity, purgeable estimates, and "
              "residual space.",
              "Age & Size groups large files by last-modified age; Verified Duplicates confirms content before "
              "reporting allocated duplicate space.",
              "The Inspector recognizes common Ollama, LM Studio, Docker, Podman, Xcode, and Steam storage locations "
              "without reading their contents, and labels package boundaries honestly.",
              "The dashboard and connected filters carry findings back into the main visualizations."};
    case FeatureGuideTopic::cleanUpSafely:
      // These points describe confirmation, Undo and Read-Only Mode behaviour, so a change to
      // those actions has to be reflected here.
      return {"Right-click files or folders to reveal, preview, move to Trash, or delete after confirmation.",
              "Move to Trash supports Undo; permanent deletion requires stronger confirmation; compression avoids "
              "collisions.",
              "Read-Only Mode blocks filesystem changes and is available from both Settings and the tray menu.",
              "When files change during a scan, Quorrel shows what happened and refreshes outdated results."};
    case FeatureGuideTopic::customize:
      // The two-hour span is literal text as well; changing how much the timeline keeps does not
      // update it.
      return {"Choose color themes, semantic coloring, volume icons, free-space style, and visualization-specific "
              "options.",
              "Prioritize important directories, add exclusions, and configure Growth retention, completed-scan "
              "Resource Usage, and Change Log cadence.",
              "The Memory Timeline shows one measured whole-app line for the trailing two hours, held only in memory, "
              "with neutral scan start and end marks.",
              "Tooltips, standard shortcuts, and full keyboard navigation make controls discoverable."};
    case FeatureGuideTopic::automationPrivacy:
      // With both flags set this returns seven points, including the CLI wording. A caller that
      // needs the other edition's text has to call the builder directly.
      return automationPrivacyDetails(true, true);
    case FeatureGuideTopic::scanAccess:
    // These two topics have no detail points, so an empty list is a normal result that callers
    // have to expect.
    case FeatureGuideTopic::volumeSelection:
      return {};
  }
  // Reached only by a value that matches no enumerator; it gives such a value an empty list as
  // well.
  return {};
}

// The list has five or seven points. Without the automation notes it ends after the five on
// analytics, and `includesCLI` then has no effect. With them, `includesCLI` only selects the
// wording of the sixth point.
std::vector<std::string> automationPrivacyDetails(bool includesCLI, bool includesAutomationNotes) {
  // These sentences tell the user what is collected and what turning it off does, so they have to
  // change together with the analytics behaviour. The first one speaks of "this disclosure", which
  // means the list itself, and so belongs at the start.
  std::vector<std::string> points{
      "Anonymous usage analytics is on by default after this disclosure. It helps us understand which features are "
      "useful.",
      "Analytics never includes filenames, paths, search text, file contents, or exact storage values.",
      "TelemetryDeck receives broad usage events and a random, stable identifier for this installation.",
      "Turn analytics off or inspect what is sent in Settings → Advanced → Privacy & Diagnostics.",
      "Turning it off stops usage collection, clears local history, and removes the identifier. Quorrel attempts one "
      "final anonymous opt-out signal once; it is not saved or retried if sending fails.",
  };
  if (!includesAutomationNotes) {
    return points;
  }
  // Exactly one of the two texts is added, so the number of points is the same for both editions.
  points.emplace_back(
      includesCLI
          ? "The quorrel CLI can list and inspect active scans, start or abort work, run a snapshot without a window, "
            "attach the GUI while it remains retained, query results, export a privacy-safe diagnostics snapshot, and "
            "emit stable JSON for AI tools. Open Help → Quorrel Help → CLI and automation to get started."
          : "The App Store edition keeps automation inside the app. Use Help, Scan Coverage, and Diagnostics Export "
            "when you need a shareable support summary.");
  // Added for either value of `includesCLI`, and always last.
  points.emplace_back(
      "Developer diagnostics, profiling, tracing, and memory details are optional. Find them in Settings → Advanced → "
      "Developer Diagnostics.");
  return points;
}

}  // namespace quorrel
