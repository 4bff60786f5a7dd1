/*
 * Shows local restore points and other snapshots in a dialog, with buttons to delete one or all
 * restore points. The sheet keeps the raw state and derives a presentation from it; rebuild() then
 * throws the old widgets away and makes new ones from that presentation. New state, a new clock, a
 * new read-only provider and the safe mode notification all go through rebuild(). Deletion is left
 * to the callbacks in actions_, which run only after confirm_ returns true, and the sheet changes
 * its rows only when it is given a new state.
 */
#include "Quorrel/storage/ui/LocalSnapshotInspectorSheet.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

using Presentation = LocalSnapshotInspectorPresentation;

// Used for the button that deletes all restore points and for the one in each row, as both ask for
// confirmation first.
constexpr const char* kDataLossHint = "Shows a permanent data-loss warning before anything is removed";

QString inspectorText(const std::string& text) { return QString::fromStdString(text); }

// Lightness runs from 0 to 255, so a window colour in the lower half counts as dark.
bool inspectorIsDark(const QWidget* widget) { return widget->palette().color(QPalette::Window).lightness() < 128; }

QLabel* secondaryInspectorLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
  label->setPalette(palette);
  return label;
}

QLabel* inspectorIcon(std::string_view symbol, const QColor& color, QWidget* parent) {
  auto* icon = new QLabel(parent);
  icon->setPixmap(SymbolIcons::tinted(symbol, color).pixmap(16, 16));
  // Keeps the symbol beside the first line when the text next to it wraps.
  icon->setAlignment(Qt::AlignTop);
  return icon;
}

// A rounded strip with a symbol and a wrapped text: the scope note, the banner, the problem line.
QFrame* inspectorNote(const QString& text, std::string_view symbol, const QColor& foreground,
                      const QColor& background, QWidget* parent) {
  auto* frame = new QFrame(parent);
  // The style below selects by this name. QLabel is itself a QFrame, so a rule for plain QFrame
  // would also paint the icon and the text label.
  frame->setObjectName("inspectorNote");
  // HexArgb keeps the transparency: grey 128 with alpha 36 becomes #24808080. The default name
  // format would drop the alpha and paint a solid strip.
  frame->setStyleSheet(
      QString("QFrame#inspectorNote { background: %1; border-radius: 6px; }").arg(background.name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(10, 8, 10, 8);
  row->addWidget(inspectorIcon(symbol, foreground, frame));
  auto* label = new QLabel(text, frame);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, foreground);
  label->setPalette(palette);
  row->addWidget(label, 1);
  frame->setAccessibleName(text);
  return frame;
}

// Blocks until the box closes and returns true only if the destructive button was clicked. Cancel
// is the default button, so pressing Enter at once, like Escape, deletes nothing.
bool confirmWithWarningBox(QWidget* parent, const std::string& title, const std::string& button,
                           const std::string& message) {
  QMessageBox box(QMessageBox::Warning, inspectorText(title), inspectorText(title), QMessageBox::NoButton, parent);
  box.setInformativeText(inspectorText(message));
  QPushButton* destructive = box.addButton(inspectorText(button), QMessageBox::DestructiveRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::Cancel);
  // Runs a nested event loop, so notifications can arrive and rebuild the sheet while the box is
  // open.
  box.exec();
  return box.clickedButton() == destructive;
}

}  // namespace

// The defaults are the application's read-only setting, the current time and the warning box; the
// setters replace them afterwards. The first rebuild already happens here with these defaults, and
// it needs the layout created in the body.
LocalSnapshotInspectorSheet::LocalSnapshotInspectorSheet(LocalSnapshotInspectorState state, Actions actions,
                                                         QWidget* parent)
    : QDialog(parent),
      state_(std::move(state)),
      actions_(std::move(actions)),
      readOnlyMode_([] { return isReadOnlyModeEnabled(); }),
      now_(currentTimestamp),
      confirm_([this](const std::string& title, const std::string& button, const std::string& message) {
        return confirmWithWarningBox(this, title, button, message);
      }) {
  setWindowTitle("Local Restore Points");
  setWindowModality(Qt::WindowModal);
  setMinimumSize(650, 480);
  resize(720, 600);
  setAccessibleName("Local Restore Points inspector");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 16);
  // The read-only mode is fetched, not pushed, so a change in Settings shows up only through a
  // rebuild. Delivery on the main queue matters because widgets may be touched only on the GUI
  // thread.
  safeModeObserver_ =
      NotificationCenter::defaultCenter().addObserver(std::string(settings_notifications::safeModeChanged),
                                                      MainQueue::shared(), [this](const Notification&) { rebuild(); });
  rebuild();
}

// The readOnlyMode inside the given state has no effect, as rebuild() overwrites it from the
// provider.
void LocalSnapshotInspectorSheet::setState(LocalSnapshotInspectorState state) {
  state_ = std::move(state);
  rebuild();
}

void LocalSnapshotInspectorSheet::setReadOnlyModeProvider(std::function<bool()> provider) {
  readOnlyMode_ = std::move(provider);
  rebuild();
}

void LocalSnapshotInspectorSheet::setNow(std::function<Timestamp()> now) {
  now_ = std::move(now);
  rebuild();
}

// Needs no rebuild: confirm_ is read at the moment of a click.
void LocalSnapshotInspectorSheet::setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }

// Order matters here: the read-only flag goes into the state first, the presentation is derived
// from it, and then the widgets are made, since makeHeader() and addSection() work from
// presentation_ and content_.
void LocalSnapshotInspectorSheet::rebuild() {
  state_.readOnlyMode = readOnlyMode_();
  presentation_ = Presentation::of(state_, now_());
  // Dropped later, not now: a rebuild may come from a click on one of its own buttons.
  if (content_ != nullptr) {
    layout()->removeWidget(content_);
    // The old content lives on until the event loop deletes it, so it is hidden to keep it from
    // being drawn beside the new one.
    content_->hide();
    content_->deleteLater();
  }
  content_ = new QWidget(this);
  layout()->addWidget(content_);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(makeHeader());

  const bool dark = inspectorIsDark(this);
  const QColor secondary = palette().color(QPalette::PlaceholderText);
  const QColor quaternary(128, 128, 128, 36);
  if (presentation_.scopeNote) {
    column->addWidget(inspectorNote(inspectorText(*presentation_.scopeNote), "scope", secondary,
                                    quaternary, content_));
  }
  if (const auto& banner = presentation_.banner) {
    using Tone = Presentation::BannerTone;
    const QColor green = dark ? QColor(0x6f, 0xd3, 0x7a) : QColor(0x1e, 0x7b, 0x34);
    const QColor orange = dark ? QColor(0xff, 0xa8, 0x4a) : QColor(0xb3, 0x54, 0x00);
    // A tone that is neither running nor succeeded falls through to orange and the warning
    // triangle.
    const QColor foreground = banner->tone == Tone::running     ? secondary
                              : banner->tone == Tone::succeeded ? green
                                                                : orange;
    // The strip uses its text colour at alpha 30 of 255, about 12 percent, so it stays a faint
    // tint of the same hue. A running purge keeps the neutral grey.
    QColor background = banner->tone == Tone::running ? quaternary : foreground;
    background.setAlpha(banner->tone == Tone::running ? 36 : 30);
    const std::string_view symbol = banner->tone == Tone::running     ? "hourglass"
                                    : banner->tone == Tone::succeeded ? "checkmark.circle.fill"
                                                                      : "exclamationmark.triangle.fill";
    column->addWidget(inspectorNote(inspectorText(banner->text), symbol, foreground, background, content_));
  }

  auto* scroll = new QScrollArea(content_);
  // The list follows the width of the scroll area, so long texts wrap; with the horizontal bar
  // switched off, there would be no way to scroll to text that ran past the edge.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* listWidget = new QWidget(scroll);
  // Installing the layout on listWidget here matters: addSection() finds the parent for its labels
  // through the layout.
  auto* list = new QVBoxLayout(listWidget);
  list->setContentsMargins(0, 0, 4, 0);
  list->setSpacing(8);
  addSection(list, "Local Restore Points", presentation_.restorePointRows, presentation_.restorePointsEmptyText);
  list->addSpacing(8);
  addSection(list, "Other Local Snapshots — non-actionable", presentation_.otherRows, presentation_.otherEmptyText);
  if (presentation_.problem) {
    list->addWidget(inspectorNote(inspectorText(*presentation_.problem), "exclamationmark.triangle", secondary,
                                  Qt::transparent, listWidget));
  }
  // Takes the spare height, so a short list stays at the top instead of spreading its rows.
  list->addStretch(1);
  scroll->setWidget(listWidget);
  // The stretch gives extra height to the list, while header and footer keep theirs and stay
  // visible during scrolling.
  column->addWidget(scroll, 1);

  auto* footer = new QHBoxLayout();
  auto* learnMore = new QPushButton("Learn More", content_);
  learnMore->setObjectName("storage.restorePoints.learnMore");
  // Push buttons in a dialog are auto-default, so a focused one would answer Enter. Turning that
  // off here and on the purge button leaves Enter to Done.
  learnMore->setAutoDefault(false);
  // The click handler calls openHelp without checking it, and calling an empty std::function
  // throws; a disabled button cannot be clicked.
  learnMore->setEnabled(static_cast<bool>(actions_.openHelp));
  connect(learnMore, &QPushButton::clicked, this, [this] { actions_.openHelp("local-restore-points"); });
  auto* done = new QPushButton("Done", content_);
  done->setObjectName("storage.restorePoints.done");
  done->setDefault(true);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  footer->addWidget(learnMore);
  footer->addStretch(1);
  footer->addWidget(done);
  column->addLayout(footer);
}

// Must run after rebuild() has set content_ and presentation_. Without purge controls it returns
// with the titles alone; otherwise an optional progress bar comes before the purge button.
QWidget* LocalSnapshotInspectorSheet::makeHeader() {
  auto* header = new QWidget(content_);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  auto* titles = new QVBoxLayout();
  auto* title = new QLabel("Local Restore Points", header);
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  titles->addWidget(title);
  titles->addWidget(secondaryInspectorLabel(
      "Local snapshot evidence. The system normally manages local restore points automatically.", header));
  row->addLayout(titles, 1);
  if (!presentation_.showsPurgeControls) {
    return header;
  }
  if (presentation_.showsPurgeProgress) {
    auto* progress = new QProgressBar(header);
    // An equal minimum and maximum of 0 makes Qt show a busy indicator, as the progress of the
    // purge is not known here.
    progress->setRange(0, 0);
    progress->setFixedSize(48, 8);
    progress->setTextVisible(false);
    progress->setAccessibleName("Deleting all local restore points");
    row->addWidget(progress, 0, Qt::AlignVCenter);
  }
  auto* purge = new QPushButton(inspectorText(presentation_.purgeButtonTitle), header);
  purge->setObjectName("storage.restorePoints.deleteAll");
  purge->setAutoDefault(false);
  purge->setEnabled(presentation_.purgeButtonEnabled);
  purge->setToolTip(inspectorText(presentation_.purgeButtonHelp));
  purge->setAccessibleDescription(kDataLossHint);
  // The texts are read from presentation_ at the click, so they match the latest rebuild. The
  // callback is tested after the confirmation; if none was given, agreeing has no effect.
  connect(purge, &QPushButton::clicked, this, [this] {
    if (confirm_(presentation_.purgeConfirmationTitle, presentation_.purgeConfirmationButton,
                 presentation_.purgeConfirmationMessage) &&
        actions_.purge) {
      actions_.purge();
    }
  });
  row->addWidget(purge, 0, Qt::AlignVCenter);
  return header;
}

// Adds a heading followed by either the empty text or one card per row. With no rows the loop does
// nothing, so the two never appear together.
void LocalSnapshotInspectorSheet::addSection(QVBoxLayout* list, const std::string& title,
                                             const std::vector<Presentation::Row>& rows, const std::string& emptyText) {
  QWidget* parent = list->parentWidget();
  auto* heading = new QLabel(inspectorText(title), parent);
  QFont headingFont = heading->font();
  headingFont.setWeight(QFont::DemiBold);
  heading->setFont(headingFont);
  list->addWidget(heading);
  if (rows.empty()) {
    list->addWidget(secondaryInspectorLabel(inspectorText(emptyText), parent));
  }
  for (const Presentation::Row& row : rows) {
    list->addWidget(makeRow(row));
  }
}

// The card is made without a parent; adding it to the list layout in addSection() hands it to the
// list's widget, which then owns it.
QWidget* LocalSnapshotInspectorSheet::makeRow(const Presentation::Row& row) {
  auto* card = new QFrame();
  card->setObjectName("storage.restorePoints.row");
  // Matches the name as an attribute because it contains dots, which a #name selector would read
  // as the start of class selectors. It also keeps the border off the labels inside the card.
  card->setStyleSheet(
      QString("QFrame[objectName=\"storage.restorePoints.row\"] { background: %1; border: 1px solid %2; "
              "border-radius: 8px; }")
          .arg(palette().color(QPalette::Base).name(), palette().color(QPalette::Mid).name()));
  card->setAccessibleName(inspectorText(row.accessibleLabel));
  card->setAccessibleDescription(inspectorText(row.accessibleValue));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 10, 12, 10);

  auto* header = new QHBoxLayout();
  auto* identifier = new QLabel(inspectorText(row.shortIdentifier), card);
  QFont monospace = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  monospace.setWeight(QFont::DemiBold);
  identifier->setFont(monospace);
  header->addWidget(identifier);
  header->addStretch(1);
  auto* badge = new QLabel(inspectorText(row.badge), card);
  badge->setObjectName("inspectorBadge");
  QFont badgeFont = badge->font();
  badgeFont.setPointSizeF(badgeFont.pointSizeF() * 0.85);
  badgeFont.setWeight(QFont::DemiBold);
  badge->setFont(badgeFont);
  badge->setStyleSheet(
      "QLabel#inspectorBadge { background: rgba(128, 128, 128, 46); border-radius: 7px; "
      "padding: 2px 8px; }");
  header->addWidget(badge, 0, Qt::AlignVCenter);
  if (row.showsDeleteProgress) {
    auto* progress = new QProgressBar(card);
    progress->setRange(0, 0);
    progress->setFixedSize(40, 8);
    progress->setTextVisible(false);
    progress->setAccessibleName("Deleting this restore point");
    header->addWidget(progress);
  }
  // Showing and enabling are separate, so a row can keep its button visible but greyed out.
  if (row.showsDeleteButton) {
    auto* remove = new QToolButton(card);
    remove->setObjectName("storage.restorePoints.row.delete");
    remove->setIcon(SymbolIcons::icon("trash"));
    remove->setText("Delete");
    remove->setToolButtonStyle(Qt::ToolButtonIconOnly);
    remove->setAutoRaise(true);
    remove->setEnabled(row.deleteEnabled);
    remove->setToolTip("Permanently delete this local restore point");
    remove->setAccessibleName(inspectorText("Delete " + row.shortIdentifier));
    remove->setAccessibleDescription(kDataLossHint);
    // Copies the identifier and title, since row refers into presentation_, which a rebuild
    // replaces. A captured reference could dangle by the time of the click or while the warning is
    // open.
    connect(remove, &QToolButton::clicked, this, [this, id = row.id, title = row.deleteConfirmationTitle] {
      if (confirm_(title, "Delete Restore Point", localSnapshotDataLossWarning(1)) && actions_.deleteSnapshot) {
        actions_.deleteSnapshot(id);
      }
    });
    header->addWidget(remove);
  }
  column->addLayout(header);

  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(3);
  // Pointers avoid copying the texts; they are used only inside this call, while row is still
  // valid.
  const std::pair<const char*, const std::string*> fields[] = {{"Date", &row.date},
                                                               {"Age", &row.age},
                                                               {"Classification", &row.classification},
                                                               {"Size", &row.size},
                                                               {"Status", &row.status}};
  int line = 0;
  for (const auto& [label, value] : fields) {
    grid->addWidget(secondaryInspectorLabel(label, card), line, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* text = new QLabel(inspectorText(*value), card);
    text->setWordWrap(true);
    // The line number moves on only after both cells are placed: "Date" fills row 0, columns 0 and
    // 1, and "Status" ends in row 4.
    grid->addWidget(text, line++, 1);
  }
  // Gives the spare width to the values, so the label column stays narrow and long values have
  // room before they wrap.
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);
  return card;
}

}  // namespace quorrel
