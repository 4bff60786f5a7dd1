#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorrel {

class ViewerViewModel;

// A window a viewer opens beside itself. `present` shows it and brings it to the front; the
// storage dashboard also selects `bandID` (none: no band).
class ViewerAuxiliaryWindow {
 public:
  virtual ~ViewerAuxiliaryWindow() = default;
  virtual void present(const std::optional<std::string>& bandID) = 0;
  virtual void close() = 0;
};

enum class ViewerAuxiliaryWindowKind { changeLog, inspector, storageDashboard, ageSizeAnalysis, investigationFilter };

// The viewer's auxiliary windows: each made by its subsystem's factory on first use and kept, so
// that opening it again brings the same window back. A kind without a factory (its subsystem not
// built) cannot be opened. Main queue only.
class ViewerAuxiliaryWindows {
 public:
  using Factory = std::function<std::unique_ptr<ViewerAuxiliaryWindow>(ViewerViewModel& model)>;
  using Factories = std::array<Factory, 5>;  // by ViewerAuxiliaryWindowKind

  explicit ViewerAuxiliaryWindows(Factories factories = {}) : factories_(std::move(factories)) {}
  ~ViewerAuxiliaryWindows() { closeAll(); }

  bool canOpen(ViewerAuxiliaryWindowKind kind) const { return static_cast<bool>(factories_[index(kind)]); }
  void open(ViewerAuxiliaryWindowKind kind, ViewerViewModel& model, const std::optional<std::string>& bandID = {});
  // The viewer's teardown.
  void closeAll();

 private:
  static std::size_t index(ViewerAuxiliaryWindowKind kind) { return static_cast<std::size_t>(kind); }

  Factories factories_;
  std::array<std::unique_ptr<ViewerAuxiliaryWindow>, 5> windows_;
};

}  // namespace quorrel
