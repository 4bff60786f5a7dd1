#pragma once

#include <QWidget>

#include "Quorrel/settings/ui/SettingsTabServices.h"

namespace quorrel {

// The Safety, Software Updates and Advanced tabs, made from the window's services; a service the
// window lacks (no crash protection, no analytics) gives its empty stand-in.
QWidget* makeSafetyTab(const SettingsTabServices& services);
QWidget* makeSoftwareUpdatesTab(const SettingsTabServices& services);
QWidget* makeAdvancedTab(const SettingsTabServices& services);

}  // namespace quorrel
