#pragma once
#include <string>

#include "core/window_state.hpp"
#include "platform/platform.hpp"

namespace nodera {

/**
 * The main window's bounds across restarts, on top of `WindowStateTracker`: the saved state read
 * once and put into the main window's configuration before it is first shown, every move and
 * resize recorded, and the file written when the window is asked to close.
 */
class MainWindowBounds {
 public:
  /** Keeps the state under the user's configuration folder, in the folder named `applicationId`. */
  MainWindowBounds(platform::App& app, const std::string& applicationId);

  /** Puts the saved size, position and maximized state into `config` where they fit today's monitors. */
  void restoreInto(platform::WindowConfig& config);
  /** Records the window's bounds once the events of one change have all arrived. */
  void observe(platform::Window& window);
  /** Records the bounds now and writes them if they changed; runs before the close handshake. */
  void flush(platform::Window& window);

 private:
  platform::App& app_;
  const std::optional<std::string> statePath_;  // none when no configuration folder is known
  WindowStateTracker tracker_;
  bool observing_ = false;  // a recording is already posted to the main loop
  bool shown_ = false;      // the bounds the window first showed at are held
};

}  // namespace nodera
