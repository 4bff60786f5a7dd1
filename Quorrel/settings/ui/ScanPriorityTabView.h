#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/settings/ScanPriorityTabModel.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Executor.h"
#include "platform/observation/ObservationToken.h"

class QListWidget;
class QPushButton;

namespace quorrel {

// The Scan Order tab: the numbered list of folders scanned first, with buttons to add folders,
// remove the selected one and move it earlier or later.
class ScanPriorityTabView final : public QWidget {
 public:
  // Asks the user for folders and answers with their paths once the chooser closes (never for a
  // cancelled one).
  using DirectoryChooser = std::function<void(QWidget& parent, std::function<void(std::vector<std::string>)>)>;

  ScanPriorityTabView(std::shared_ptr<UserDefaults> defaults, Executor& mainQueue, QWidget* parent = nullptr);
  ~ScanPriorityTabView() override;

  ScanPriorityTabModel& model() { return *model_; }
  // A test's stand-in for the folder panel.
  void setDirectoryChooser(DirectoryChooser chooser) { chooser_ = std::move(chooser); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  QWidget* makeRow(const ScanPriorityPathRow& row);

  std::shared_ptr<ScanPriorityTabModel> model_;
  DirectoryChooser chooser_;
  QListWidget* list_ = nullptr;
  std::vector<std::pair<std::string, bool>> shownRows_;  // each path with its availability
  QPushButton* remove_ = nullptr;
  QPushButton* earlier_ = nullptr;
  QPushButton* later_ = nullptr;
  ObservationToken modelChanged_;
};

}  // namespace quorrel
