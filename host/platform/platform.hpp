#pragma once
// Our desktop framework: the few operations the host needs from a window system with an embedded
// web view. The GTK/WebKitGTK implementation lives in gtk/; another platform goes beside it.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/command_registry.hpp"
#include "core/launch_request.hpp"
#include "core/storage_quota.hpp"
#include "core/window_state.hpp"

namespace nodera::platform {

struct Rgba {
  std::uint8_t r, g, b, a;
};

enum class ResizeEdge { North, South, East, West, NorthEast, NorthWest, SouthEast, SouthWest };

struct WindowConfig {
  std::string label;
  std::string title;
  std::string page;  // path and query under the application origin, e.g. "index.html"
  int width = 0, height = 0;  // client size when first shown
  int minWidth = 0, minHeight = 0;
  /** Outer position when first shown; the window system's choice when unset. Checked again once mapped. */
  std::optional<std::pair<int, int>> position;
  /** Shown maximized, with the size and position above as the bounds it returns to. */
  bool maximized = false;
  bool decorated = true;
  bool transparent = false;
  bool shadow = true;
  bool resizable = true;
  std::optional<bool> dark;  // window theme; the desktop's when unset
};

class Window;

struct WindowEvents {
  /** A close request (the system's close, `Window::close`): answers whether the window may close now. */
  std::function<bool(Window&)> closeRequested;
  std::function<void(Window&, bool focused)> focusChanged;
  /** The window moved or resized, or became (or stopped being) minimized, maximized or full screen. */
  std::function<void(Window&)> boundsChanged;
  std::function<void(Window&)> destroyed;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual void present() = 0;  // show, un-minimise and focus
  virtual void minimize() = 0;
  virtual bool isMinimized() const = 0;
  virtual bool isMaximized() const = 0;
  virtual bool isFullScreen() const = 0;
  /** The outer frame's top-left corner; none where the window system does not tell clients. */
  virtual std::optional<std::pair<int, int>> outerPosition() const = 0;
  /** The client area's size; none before the window exists on screen. */
  virtual std::optional<std::pair<int, int>> clientSize() const = 0;
  /** The work area of the monitor the window is on, when known. */
  virtual std::optional<DesktopRect> monitorWorkArea() const = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  /** Asks the window to close, as the system's close button does; `WindowEvents::closeRequested` may refuse. */
  virtual void close() = 0;
  /** Destroys the window at once, without a close request. */
  virtual void destroy() = 0;
  virtual void setTitle(const std::string& title) = 0;
  virtual void setDarkTheme(bool dark) = 0;
  virtual std::optional<bool> prefersDark() const = 0;  // the theme the window reports, if readable
  virtual void setBackgroundColor(Rgba color) = 0;      // window and web view alike
  virtual void startMoveDrag() = 0;
  virtual void startResizeDrag(ResizeEdge edge) = 0;
  virtual void evaluateScript(const std::string& script) = 0;
  // Opens the platform's print flow for the page; `done` receives an error text on failure.
  virtual void print(std::function<void(std::optional<std::string> error)> done) = 0;
};

/** What a file dialog answered: a chosen local path, a cancel, or why the choice has no local path. */
struct FileChoice {
  bool cancelled = false;
  std::string path;   // the chosen file's local path when neither cancelled nor failed
  std::string error;  // "save path: …" when the location has no local path
};

/** The files an open dialog offers: a filter name and extensions, matched in any letter case. */
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

/** A native dialog offering three choices. */
struct ChoiceDialog {
  std::string title;
  std::string text;
  std::array<std::string, 3> buttons;
};

// Native message boxes and file dialogs, always asynchronous so that the event loop keeps running.
// Call them on the main thread only.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void message(Window* parent, const std::string& text, std::function<void()> done) = 0;
  virtual void confirm(Window* parent, const std::string& text, std::function<void(bool ok)> done) = 0;
  /** The save dialog: the proposed name, an optional filter, confirmation before replacing a file. */
  virtual void chooseSaveLocation(Window* parent, const std::string& proposedName, std::optional<FileFilter> filter,
                                  std::function<void(FileChoice)> done) = 0;
  /** The open dialog for one existing file, with a title and one filter. */
  virtual void chooseOpenFile(Window* parent, const std::string& title, const FileFilter& filter, std::function<void(FileChoice)> done) = 0;
  /**
   * A titled message with three buttons, parented to `parent`; `done` receives the index of the
   * chosen button, or -1 when the dialog was closed (Escape) without a choice.
   */
  virtual void choose(Window* parent, const ChoiceDialog& dialog, std::function<void(int button)> done) = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Hands a URL to the desktop's default handler without waiting for it; the error text on failure.
  virtual std::optional<std::string> openExternalUri(const std::string& uri) = 0;
};

struct ServedAsset {
  int status = 200;
  std::string bytes;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct AppOptions {
  std::string applicationId;
  std::string origin;  // "app://localhost/": the only origin pages may be shown from
  bool automation = false;
  bool developerTools = false;
  /** Share of the volume the web view lets one origin store, in (0, 1]. */
  double originStorageRatio = kOriginStorageRatio;
  // Answers a request ("/path?query" under the origin); called on the main thread.
  std::function<void(const std::string& path, std::function<void(ServedAsset)> respond)> serveAsset;
  // Script installed into every page of the origin before its own scripts run.
  std::string pageScript;
  // A page request to the native side: the parsed message and the window that sent it.
  std::function<void(Window& source, const nlohmann::json& message, Reply reply)> onPageMessage;
  // Runs once the event loop is up.
  std::function<void()> onReady;
  /** Opens another document window when the automation driver asks for a new browsing context; nullptr when it cannot. */
  std::function<Window*()> onAutomationWindowRequest;
};

class App {
 public:
  virtual ~App() = default;
  virtual int run() = 0;
  virtual void exit(int code) = 0;
  virtual void postToMain(std::function<void()> task) = 0;
  /** Runs `task` on the main thread once `delay` has passed (a main-loop timer). */
  virtual void postToMainAfter(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  // Creates a window loading `config.page`; nullptr and `error` set on failure.
  virtual Window* createWindow(const WindowConfig& config, WindowEvents events, std::string& error) = 0;
  virtual Window* findWindow(const std::string& label) = 0;
  /** The monitors' geometry and work areas, the primary one first; none when they cannot be read. */
  virtual std::optional<std::vector<MonitorArea>> monitors() = 0;
  /** Whether windows can read and set their own outer positions (a Wayland compositor allows neither). */
  virtual bool windowPositionsUsable() = 0;
  virtual std::vector<Window*> windows() = 0;
  virtual Dialogs& dialogs() = 0;
  virtual Shell& shell() = 0;
};

/** The hold this process has on its per-user profile: while it lives, later launches hand over to it. */
class ProfileClaim {
 public:
  virtual ~ProfileClaim() = default;
  /**
   * Starts taking launches handed over by later processes. `onLaunch` runs on the main thread and
   * answers the error text when it could not open a window for the launch.
   */
  virtual void serve(std::function<std::optional<std::string>(const LaunchRequest&)> onLaunch) = 0;
  /** Stops taking launches: later ones wait for this process to end and then serve the profile themselves. */
  virtual void stopServing() = 0;
};

/** How claiming a profile went: held by this process, handed to the process holding it, or failed with `error`. */
struct ProfileClaimResult {
  std::unique_ptr<ProfileClaim> claim;
  bool handedOver = false;
  std::string error;
};

/** The per-user profile folder of an application: the web view's data, the lock and the launch socket live there. */
std::string profileFolder(const std::string& applicationId);

/**
 * Makes this process the one serving the profile in `folder`, or hands `launch` to the process that
 * serves it. Needs neither a display nor a web view, and runs before either starts.
 */
ProfileClaimResult claimProfile(const std::string& folder, const LaunchRequest& launch);

// The implementation for this machine's platform; nullptr with `error` when the platform cannot
// start (no display, no web view runtime).
std::unique_ptr<App> createApp(AppOptions options, int& argc, char**& argv, std::string& error);

}  // namespace nodera::platform
