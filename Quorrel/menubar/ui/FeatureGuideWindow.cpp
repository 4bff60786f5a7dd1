/*
 * Draws the guide's window from the view model and sends the user's input back to it. The
 * constructor builds the lasting parts, which are the title, the progress line, a scrolling page
 * and a footer; rebuild() then empties and refills page and footer for the model's current state.
 * Controls write to the model or call its methods and never redraw anything themselves: the
 * model's change signal schedules the next rebuild. Widgets on the page and in the footer are
 * therefore short-lived, and whatever must survive a rebuild belongs in the model.
 */
#include "Quorrel/menubar/ui/FeatureGuideWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorrel {
namespace {

// Passes the length along, because a string_view need not end in a null character.
QString guideText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QLabel* wrappingLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  // Plain text keeps Qt from guessing that a string is rich text and interpreting markup in it.
  label->setTextFormat(Qt::PlainText);
  return label;
}

void makeSecondary(QLabel& label) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
  label.setPalette(palette);
}

// Empties a layout for refilling. Widgets belong to their parent widget and not to the layout, so
// removing the layout items alone would leave them on screen.
void clearLayout(QLayout& layout) {
  while (QLayoutItem* item = layout.takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Out of the window at once (no lookup finds it), deleted once its own event returned.
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    } else if (QLayout* inner = item->layout()) {
      // Volume rows nest a layout inside a layout, so their labels are reached only by recursion.
      clearLayout(*inner);
    }
    // For a nested layout the item is the layout object itself, so this frees it, after the
    // recursion has emptied it.
    delete item;
  }
}

// Tests the states in the same order as rebuild(), so that title and page agree. The access choice
// must come first, since it has no current topic and would otherwise get the completion title.
QString headerTitle(const OnboardingViewModel& model) {
  if (model.isChoosingAccessMode()) {
    return QStringLiteral("Choose how Quorrel handles files");
  }
  if (const auto topic = model.currentTopic()) {
    return guideText(featureGuideTopicText(*topic).title);
  }
  return QStringLiteral("You're up to speed");
}

}  // namespace

FeatureGuideWindow::FeatureGuideWindow(std::shared_ptr<OnboardingViewModel> model, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(std::move(model)) {
  setWindowTitle(QStringLiteral("Quorrel \u2014 Feature Guide"));
  setObjectName(QStringLiteral("feature-guide.content"));
  setMinimumSize(700, 560);
  resize(contentWidth, contentHeight);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(28, 28, 28, 28);
  column->setSpacing(16);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("feature-guide.topic-title"));
  QFont titleFont = title_->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 2);
  titleFont.setWeight(QFont::DemiBold);
  title_->setFont(titleFont);
  progress_ = new QLabel(this);
  makeSecondary(*progress_);
  column->addWidget(title_);
  column->addWidget(progress_);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* pageWidget = new QWidget(scroll);
  page_ = new QVBoxLayout(pageWidget);
  page_->setContentsMargins(0, 0, 0, 0);
  page_->setSpacing(10);
  // The page's layout has to be in place before this call; with a layout added later, Qt would not
  // show the widget.
  scroll->setWidget(pageWidget);
  column->addWidget(scroll, 1);

  footer_ = new QHBoxLayout();
  column->addLayout(footer_);
  // Needs title_, progress_, page_ and footer_ to exist already, since it fills all four.
  rebuild();
  // Once per burst of changes, after the change landed.
  changes_ = model_->objectWillChange.subscribe([this] {
    // exchange() returns the old flag, so of three changes in a row the first starts the timer and
    // the other two find it pending.
    if (!std::exchange(rebuildPending_, true)) {
      // Passing this as context drops the timer's call if the window is destroyed first.
      QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a change made during it schedules another one
        // instead of being lost.
        rebuildPending_ = false;
        rebuild();
      });
    }
  });
}

void FeatureGuideWindow::rebuild() {
  title_->setText(headerTitle(*model_));
  progress_->setText(guideText(model_->progressLabel()));
  clearLayout(*page_);
  if (model_->isChoosingAccessMode()) {
    fillAccessPage();
  } else if (const auto topic = model_->currentTopic()) {
    fillTopicPage(*topic);
  } else {
    fillCompletionPage();
  }
  // Takes up the spare height so that the content stays at the top. The stretch is a layout item
  // too, and the next clearLayout() removes it.
  page_->addStretch(1);
  clearLayout(*footer_);
  fillFooter();
}

void FeatureGuideWindow::fillAccessPage() {
  // page_ is the layout of the widget inside the scroll area, so this is that widget. New controls
  // get it as their parent from the start, which the nested rows rely on until they join the page.
  QWidget* parent = page_->parentWidget();
  page_->addWidget(wrappingLabel(QStringLiteral("Would you like Quorrel to run in Read-Only Mode?"), parent));
  auto* explanation = wrappingLabel(QStringLiteral("This controls whether Quorrel may carry out filesystem-changing "
                                                   "actions. You can change it later in Settings \u2192 Safety."),
                                    parent);
  makeSecondary(*explanation);
  page_->addWidget(explanation);
  struct Option {
    FilesystemAccessMode mode;
    const char* title;
    const char* detail;
    const char* identifier;
  };
  const Option options[] = {
      {FilesystemAccessMode::readOnly, "Use Read-Only Mode (Recommended)",
       "Scan and explore without letting Quorrel move or delete files.", "feature-guide.access-mode.read-only"},
      {FilesystemAccessMode::cleanupEnabled, "Allow file actions",
       "After confirmation, Quorrel may move files to Trash or delete them permanently.",
       "feature-guide.access-mode.cleanup-enabled"},
  };
  auto* group = new QButtonGroup(parent);
  for (const Option& option : options) {
    auto* choice = new QRadioButton(QString::fromUtf8(option.title), parent);
    choice->setObjectName(QString::fromUtf8(option.identifier));
    // An empty optional equals neither mode, so both buttons start unchecked until the user
    // chooses. It is set before the connection below, so restoring the choice does not write it
    // back to the model.
    choice->setChecked(*model_->filesystemAccessMode == option.mode);
    group->addButton(choice);
    QObject::connect(choice, &QRadioButton::toggled, this, [this, mode = option.mode](bool on) {
      // Switching from one button to the other emits toggled twice, once for the button going off;
      // the one going on carries the new mode.
      if (on) {
        model_->filesystemAccessMode = mode;
      }
    });
    page_->addWidget(choice);
    auto* detail = wrappingLabel(QString::fromUtf8(option.detail), parent);
    detail->setContentsMargins(24, 0, 0, 8);
    makeSecondary(*detail);
    page_->addWidget(detail);
  }
  page_->addWidget(
      wrappingLabel(QStringLiteral("Read-Only Mode means you delete files manually outside Quorrel."), parent));
}

void FeatureGuideWindow::fillTopicPage(FeatureGuideTopic topic) {
  QWidget* parent = page_->parentWidget();
  page_->addWidget(wrappingLabel(guideText(featureGuideTopicText(topic).summary), parent));
  if (topic == FeatureGuideTopic::scanAccess) {
    auto* guidance = wrappingLabel(guideText(model_->accessGuidance.explanation), parent);
    makeSecondary(*guidance);
    page_->addWidget(guidance);
  } else if (topic == FeatureGuideTopic::volumeSelection) {
    fillVolumePage();
  }
}

void FeatureGuideWindow::fillVolumePage() {
  QWidget* parent = page_->parentWidget();
  page_->addWidget(wrappingLabel(guideText(model_->accessGuidance.volumeSelectionTitle), parent));
  for (const VolumeInfo& volume : model_->volumes) {
    // A volume that is not browsable gets no row, so the user cannot change its selection here; it
    // keeps the one the model holds.
    if (!volume.isBrowsable) {
      continue;
    }
    auto* row = new QHBoxLayout();
    auto* names = new QVBoxLayout();
    names->addWidget(new QLabel(QString::fromStdString(volume.name), parent));
    auto* path = new QLabel(QString::fromStdString(volume.rootURL), parent);
    makeSecondary(*path);
    names->addWidget(path);
    if (!volume.supportsLiveUpdates()) {
      auto* note = new QLabel(QStringLiteral("Live watching not available (scan-only)."), parent);
      makeSecondary(*note);
      names->addWidget(note);
    }
    row->addLayout(names, 1);
    auto* choice = new QComboBox(parent);
    choice->setFixedWidth(180);
    choice->setAccessibleName(QStringLiteral("Watch mode for ") + QString::fromStdString(volume.name));
    for (const VolumeSelection selection : {VolumeSelection::watchLive, VolumeSelection::scanOnly, VolumeSelection::skip}) {
      // Without live updates the box offers two entries, so an entry's position no longer matches
      // its enum value. That is why the value is stored as item data.
      if (selection == VolumeSelection::watchLive && !volume.supportsLiveUpdates()) {
        continue;
      }
      // Indexed by the enum's value, so the labels must stay in the order of VolumeSelection's
      // enumerators.
      static constexpr const char* labels[] = {"Watch Live", "Scan Only", "Skip"};
      choice->addItem(QString::fromUtf8(labels[static_cast<int>(selection)]), static_cast<int>(selection));
    }
    const auto& chosen = *model_->volumesSelected;
    const auto found = std::ranges::find(chosen, volume, &VolumeSelections::value_type::first);
    const VolumeSelection current = found == chosen.end() ? VolumeSelection::skip : found->second;
    // Looks the selection up by its stored value: on a volume without live updates, skip sits at
    // position 1 rather than 2.
    choice->setCurrentIndex(choice->findData(static_cast<int>(current)));
    // activated fires on the user's choice and not on setCurrentIndex() above, so filling the box
    // leaves the model alone. The volume is captured by copy, as the handler outlives the loop.
    QObject::connect(choice, &QComboBox::activated, this, [this, choice, volume](int index) {
      model_->setSelection(static_cast<VolumeSelection>(choice->itemData(index).toInt()), volume);
    });
    row->addWidget(choice);
    page_->addLayout(row);
  }
}

void FeatureGuideWindow::fillCompletionPage() {
  QWidget* parent = page_->parentWidget();
  page_->addWidget(wrappingLabel(QStringLiteral("Thank you for exploring Quorrel's Feature Guide."), parent));
  auto* hide = new QCheckBox(
      QStringLiteral("Hide Feature Guide from the menu bar until new features are available"), parent);
  hide->setObjectName(QStringLiteral("feature-guide.hide-until-new-features"));
  hide->setChecked(*model_->hideUntilNewFeatures);
  QObject::connect(hide, &QCheckBox::toggled, this, [this](bool on) { model_->hideUntilNewFeatures = on; });
  page_->addWidget(hide);
  // Chosen when the page is built; ticking the box changes the model, and the rebuild that follows
  // swaps the text.
  auto* note = wrappingLabel(*model_->hideUntilNewFeatures
                                 ? QStringLiteral("It will reappear as What's New whenever Quorrel has a topic or "
                                                  "revision you haven't seen.")
                                 : QStringLiteral("Feature Guide will remain available in the Quorrel menu-bar menu."),
                             parent);
  makeSecondary(*note);
  page_->addWidget(note);
  page_->addWidget(wrappingLabel(QStringLiteral("You can always open Feature Guide from the Quorrel application menu "
                                                "or change this preference in Settings \u2192 Advanced."),
                                 parent));
}

void FeatureGuideWindow::fillFooter() {
  // Makes a footer button as a child of the window; the caller still has to add it to footer_, or
  // clearLayout() would not find it at the next rebuild.
  const auto button = [this](const QString& title, const char* identifier, auto action) {
    auto* pushButton = new QPushButton(title, this);
    pushButton->setObjectName(QString::fromUtf8(identifier));
    QObject::connect(pushButton, &QPushButton::clicked, this, action);
    return pushButton;
  };
  QPushButton* back = button(QStringLiteral("Back"), "feature-guide.back", [this] { model_->goBack(); });
  back->setEnabled(model_->canGoBack());
  footer_->addWidget(back);
  footer_->addStretch(1);
  if (model_->allowsAutomaticPromptDismissal) {
    QPushButton* later = button(QStringLiteral("Later"), "feature-guide.later", [this] { model_->later(); });
    later->setToolTip(
        QStringLiteral("Close this guide for now and show it again the next time Quorrel starts."));
    footer_->addWidget(later);
    QPushButton* never = button(QStringLiteral("Never"), "feature-guide.never", [this] { model_->never(); });
    never->setToolTip(QStringLiteral(
        "Stop showing this guide automatically. You can re-enable automatic prompts in Settings > Advanced."));
    footer_->addWidget(never);
  }
  // On the last topic of the initial setup the button still calls advance(), which finishes by
  // itself. Finish appears when the model rests in the complete state, as it does after the last
  // topic outside the initial setup.
  QPushButton* primary =
      model_->isComplete()
          ? button(QStringLiteral("Finish"), "feature-guide.finish", [this] { model_->finish(); })
          : button(guideText(model_->primaryButtonTitle()), "feature-guide.continue", [this] { model_->advance(); });
  // Disabled in one case: on the access choice while no mode is selected.
  primary->setEnabled(model_->isComplete() || model_->canAdvance());
  primary->setDefault(true);
  footer_->addWidget(primary);
}

}  // namespace quorrel
