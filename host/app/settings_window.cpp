/*
 * Opens the settings window, or reuses the one already labelled "settings". The section is
 * normalized first. An existing window is brought forward and retitled, and the section is
 * announced as an event. A new window instead opens straight on that section's page with a fixed
 * size.
 */
#include "app/settings_window.hpp"

#include "app/window_chrome.hpp"
#include "core/settings_section.hpp"

namespace nodera {

std::optional<std::string> openSettingsWindow(HostContext& host, const std::optional<std::string>& section,
                                              std::optional<bool> dark, const std::optional<std::string>& language) {
  const auto normalized = normalizeSettingsSection(section);
  const auto title = settingsWindowTitle(language);
  if (auto* existing = host.app.findWindow("settings")) {
    existing->present();
    existing->setTitle(title);
    // The theme is touched only when `dark` was given; a null leaves the window as it is.
    if (dark) applyChromeTheme(*existing, *dark);
    // emit reaches every window, not just the settings one, with the normalized section as
    // payload.
    host.emit("nodera://settings-section", normalized);
    return std::nullopt;
  }
  platform::WindowConfig config;
  config.label = "settings";
  config.title = title;
  config.page = settingsWindowPath(normalized);
  config.width = 680;
  config.height = 520;
  config.minWidth = 560;
  config.minHeight = 420;
  config.decorated = true;
  config.dark = dark;
  std::string error;
  auto* window = host.app.createWindow(config, {}, error);
  // Failure to create the window is reported as error text prefixed with the command name.
  if (!window) return "open_settings_window: " + error;
  if (dark) applyChromeTheme(*window, *dark);
  return std::nullopt;
}

}  // namespace nodera
