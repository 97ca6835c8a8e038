#include "app/main_window_bounds.hpp"

#include <glib.h>

#include <chrono>
#include <utility>

namespace nodera {
namespace {

// A move and the maximize or restore that caused it arrive as separate events, in either order;
// recording once they have all arrived keeps a maximized size out of the bounds to return to.
constexpr std::chrono::milliseconds kSettle{60};

std::optional<std::string> statePathFor(const std::string& applicationId) {
  const auto folder = userConfigFolder(g_get_user_config_dir(), g_get_home_dir());
  if (!folder) return std::nullopt;
  return *folder + "/" + applicationId + "/window-state.json";
}

WindowObservation observationOf(const platform::Window& window) {
  return {window.isMinimized(), window.isFullScreen(), window.isMaximized(), window.outerPosition(), window.clientSize(),
          window.monitorWorkArea()};
}

}  // namespace

MainWindowBounds::MainWindowBounds(platform::App& app, const std::string& applicationId)
    : app_(app), statePath_(statePathFor(applicationId)), tracker_(statePath_) {}

void MainWindowBounds::restoreInto(platform::WindowConfig& config) {
  if (!statePath_) return;
  const auto saved = readWindowStateFile(*statePath_);
  if (!saved) return;
  const auto placement = placeSavedWindow(*saved, app_.monitors(), app_.windowPositionsUsable());
  if (!placement) return;
  config.width = static_cast<int>(placement->width);
  config.height = static_cast<int>(placement->height);
  config.position = placement->position;
  config.maximized = placement->maximized;
  const auto [x, y] = placement->position.value_or(std::pair{saved->x, saved->y});
  tracker_.restored({x, y, placement->width, placement->height, placement->maximized});
}

void MainWindowBounds::observe(platform::Window& window) {
  if (observing_) return;
  observing_ = true;
  app_.postToMainAfter(kSettle, [this, label = window.label()] {
    observing_ = false;
    auto* found = app_.findWindow(label);
    if (!found) return;
    // Showing the window is no move: only a later change is written.
    if (std::exchange(shown_, true)) tracker_.record(observationOf(*found));
    else tracker_.shown(observationOf(*found));
  });
}

void MainWindowBounds::flush(platform::Window& window) {
  tracker_.record(observationOf(window));
  // A failed write is not reported: the state stays dirty and the next close request tries again.
  (void)tracker_.flush();
}

}  // namespace nodera
