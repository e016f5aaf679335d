/*
 * Finds a panel's name by trying three sources in turn, each only when the one before gave
 * nothing. An exception at any step ends the search with an empty name.
 */
#include "runtime/reports/panel_name.h"

#include <systemd/sd-login.h>

#include <cstdlib>
#include <filesystem>

#include "base/cp1252.h"
#include "model/display_config_entry.h"
#include "runtime/files/panel_folder.h"

namespace orlenta::runtime {

namespace {

std::optional<std::string> configuredName(DiskFiles& disk, const std::string& folder) {
  const auto path = PanelFolder(folder).resolve(kDisplayConfigFile);
  const auto text = path ? disk.readAll(*path, 1024 * 1024) : std::nullopt;
  auto name = text ? displayConfigEntry(*text, kPanelSection, kPanelNameKey) : std::nullopt;
  if (!name || name->empty()) return std::nullopt;
  // Text that is already valid UTF-8 is kept, since converting it again would garble its umlauts.
  return isValidUtf8(*name) ? *name : cp1252ToUtf8(*name);
}

std::optional<std::string> serviceInstance() {
  char* unit = nullptr;
  if (sd_pid_get_unit(0, &unit) < 0 || unit == nullptr) return std::nullopt;
  std::optional<std::string> instance = unitInstance(unit);
  std::free(unit);
  return instance;
}

}  // namespace

std::optional<std::string> unitInstance(std::string_view unit) {
  const size_t at = unit.find('@');
  const size_t dot = unit.rfind('.');
  if (at == std::string_view::npos || dot == std::string_view::npos || dot <= at + 1)
    return std::nullopt;
  return std::string(unit.substr(at + 1, dot - at - 1));
}

std::string panelName(DiskFiles& disk, const std::string& folder) {
  try {
    if (auto name = configuredName(disk, folder)) return *name;
    if (auto instance = serviceInstance()) return *instance;
    std::filesystem::path path = std::filesystem::absolute(folder).lexically_normal();
    // "/srv/panel/" has an empty file name after its last slash; its parent path is "/srv/panel",
    // which gives "panel".
    if (path.filename().empty()) path = path.parent_path();
    return path.filename().string();
  } catch (...) {
    return {};
  }
}

}  // namespace orlenta::runtime
