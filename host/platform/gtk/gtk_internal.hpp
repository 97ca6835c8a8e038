/*
 * Declares the GTK classes behind the platform's Window, Dialogs and Shell interfaces, plus the
 * monitor helpers that the window and app code share. GtkHostWindow wraps one GtkWindow that holds
 * one WebKitWebView. GTK signals reach it through static callbacks that receive the object as user
 * data and forward to its WindowEvents. When GTK destroys the window, onDestroy reports it to the
 * GtkApp that made it through forgetWindow.
 */
#pragma once
// Shared between the GTK implementation files only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "platform/platform.hpp"

namespace nodera::platform::gtk {

// Each window keeps a reference to its GtkApp so it can report its own destruction through
// forgetWindow.
class GtkApp;

class GtkHostWindow final : public Window {
 public:
  GtkHostWindow(GtkApp& app, const WindowConfig& config, WindowEvents events, WebKitWebView* view);
  ~GtkHostWindow() override;

  const std::string& label() const override { return label_; }
  void present() override;
  void minimize() override;
  bool isMinimized() const override;
  bool isMaximized() const override;
  bool isFullScreen() const override;
  std::optional<std::pair<int, int>> outerPosition() const override;
  std::optional<std::pair<int, int>> clientSize() const override;
  std::optional<DesktopRect> monitorWorkArea() const override;
  void maximize() override;
  void unmaximize() override;
  void close() override;
  void destroy() override;
  void setTitle(const std::string& title) override;
  void setDarkTheme(bool dark) override;
  std::optional<bool> prefersDark() const override;
  void setBackgroundColor(Rgba color) override;
  void startMoveDrag() override;
  void startResizeDrag(ResizeEdge edge) override;
  void evaluateScript(const std::string& script) override;
  void print(std::function<void(std::optional<std::string> error)> done) override;

  GtkApp& app() const { return app_; }
  GtkWindow* gtkWindow() const { return window_; }
  WebKitWebView* webView() const { return view_; }

 private:
  // GTK signal handlers: each receives the GtkHostWindow as its last argument and forwards to
  // `events_`; onMapEvent is connected only when a restored position was requested.
  static gboolean onStateEvent(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static void onActiveChanged(GObject*, GParamSpec*, gpointer self);
  static void onDestroy(GtkWidget*, gpointer self);
  static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean onConfigureEvent(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean onMapEvent(GtkWidget*, GdkEvent*, gpointer self);

  GtkApp& app_;
  std::string label_;
  WindowEvents events_;
  // Created by the constructor; the destructor does not destroy it, so its end comes through GTK's
  // destroy signal.
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // Holds the window's background rule: added once in the constructor, reloaded by
  // setBackgroundColor, released in the destructor.
  GtkCssProvider* css_ = nullptr;
  // Last state reported by window-state-event; isMinimized and isFullScreen read it, so both stay
  // false until the first such event.
  GdkWindowState state_ = static_cast<GdkWindowState>(0);
  std::optional<std::pair<int, int>> requestedPosition_;  // checked once the window is mapped
};

// The file dialogs below return at once and answer later through `done`.
class GtkDialogs final : public Dialogs {
 public:
  void message(Window* parent, const std::string& text, std::function<void()> done) override;
  void confirm(Window* parent, const std::string& text, std::function<void(bool ok)> done) override;
  void chooseSaveLocation(Window* parent, const std::string& proposedName, std::optional<FileFilter> filter,
                          std::function<void(FileChoice)> done) override;
  void chooseOpenFile(Window* parent, const std::string& title, const FileFilter& filter, std::function<void(FileChoice)> done) override;
  void choose(Window* parent, const ChoiceDialog& dialog, std::function<void(int button)> done) override;
};

class GtkShell final : public Shell {
 public:
  std::optional<std::string> openExternalUri(const std::string& uri) override;
};

/** The display's monitors, the primary one first; none when the display cannot list them. */
std::optional<std::vector<MonitorArea>> readMonitors(GdkDisplay* display);

/** Whether clients of this display can read and set window positions (X11, not Wayland). */
bool positionsUsable(GdkDisplay* display);

/** A monitor's work area. */
DesktopRect workAreaOf(GdkMonitor* monitor);

// Called by a window when GTK destroys it.
void forgetWindow(GtkApp& app, GtkHostWindow* window);

}  // namespace nodera::platform::gtk
