// One top-level GTK window holding one web view.
#include <utility>

#include "platform/gtk/gtk_internal.hpp"

namespace nodera::platform::gtk {

// Builds, shows and focuses the window in one go, with `view` inside it. Every signal handler gets
// `this` as user data, so the object has to outlive any signal the GtkWindow can still emit.
GtkHostWindow::GtkHostWindow(GtkApp& app, const WindowConfig& config, WindowEvents events, WebKitWebView* view)
    : app_(app), label_(config.label), events_(std::move(events)), view_(view) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, config.title.c_str());
  // The default size sets the initial client size. The minimum size goes in through geometry
  // hints, of which only GDK_HINT_MIN_SIZE is applied.
  gtk_window_set_default_size(window_, config.width, config.height);
  GdkGeometry hints{};
  hints.min_width = config.minWidth;
  hints.min_height = config.minHeight;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window_, config.resizable);
  gtk_window_set_decorated(window_, config.decorated);
  gtk_window_set_role(window_, config.label.c_str());
  if (config.transparent) {
    // An RGBA visual lets the page's own transparency reach the desktop where a compositor runs.
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window_));
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window_), visual);
    // An app-paintable window leaves its background to the application, so GTK paints no opaque
    // theme background behind the page.
    gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
  }
  // Added once at application priority so it overrides the theme; setBackgroundColor only reloads
  // its contents.
  css_ = gtk_css_provider_new();
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)), GTK_STYLE_PROVIDER(css_),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // Only an explicit choice touches the GTK setting; when it is unset, the desktop's theme stays
  // in effect.
  if (config.dark) setDarkTheme(*config.dark);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // The restored bounds are set before the first map, so that the first frame is already drawn at
  // them and the window never visibly jumps.
  if (config.position && positionsUsable(gtk_widget_get_display(GTK_WIDGET(window_)))) {
    requestedPosition_ = config.position;
    // This is done only on displays where positionsUsable holds; elsewhere the request is dropped
    // and the window system places the window.
    gtk_window_move(window_, config.position->first, config.position->second);
    g_signal_connect(window_, "map-event", G_CALLBACK(&GtkHostWindow::onMapEvent), this);
  }
  // Maximizing before the first show makes the window appear maximized, instead of growing after
  // it is shown.
  if (config.maximized) gtk_window_maximize(window_);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&GtkHostWindow::onStateEvent), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkHostWindow::onConfigureEvent), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(&GtkHostWindow::onActiveChanged), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&GtkHostWindow::onDestroy), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkHostWindow::onDeleteEvent), this);
  // The handlers are connected before show_all, so the first map, configure and state events
  // already reach them; the web view then takes focus so keys go to the page.
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

// Only the CSS provider is owned here; the GtkWindow is left to GTK, whose destroy signal reaches
// onDestroy.
GtkHostWindow::~GtkHostWindow() {
  if (css_) g_object_unref(css_);
}

void GtkHostWindow::present() {
  // Deiconify comes first so a minimized window is restored; the window is then shown in case it
  // was hidden, and raised and focused.
  gtk_window_deiconify(window_);
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

void GtkHostWindow::minimize() { gtk_window_iconify(window_); }
// Reads the cached state_ rather than GTK, while isMaximized asks GTK directly.
bool GtkHostWindow::isMinimized() const { return (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0; }
bool GtkHostWindow::isMaximized() const { return gtk_window_is_maximized(window_); }
bool GtkHostWindow::isFullScreen() const { return (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0; }

// An unrealized window has no frame yet, so both the realization check and positionsUsable must
// pass before GTK is asked.
std::optional<std::pair<int, int>> GtkHostWindow::outerPosition() const {
  // Under Wayland GTK answers 0, 0 for every window, which is no position at all.
  if (!gtk_widget_get_realized(GTK_WIDGET(window_)) || !positionsUsable(gtk_widget_get_display(GTK_WIDGET(window_)))) return std::nullopt;
  int x = 0, y = 0;
  gtk_window_get_position(window_, &x, &y);
  return std::pair{x, y};
}

std::optional<std::pair<int, int>> GtkHostWindow::clientSize() const {
  // Before realization there is nothing on screen to measure; gtk_window_get_size reports the
  // client size, not the frame.
  if (!gtk_widget_get_realized(GTK_WIDGET(window_))) return std::nullopt;
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  return std::pair{width, height};
}

std::optional<DesktopRect> GtkHostWindow::monitorWorkArea() const {
  // No GdkWindow exists before realization, so there is no monitor to look up.
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!surface) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(window_)), surface);
  if (!monitor) return std::nullopt;
  return workAreaOf(monitor);
}
void GtkHostWindow::maximize() { gtk_window_maximize(window_); }
void GtkHostWindow::unmaximize() { gtk_window_unmaximize(window_); }
void GtkHostWindow::close() { gtk_window_close(window_); }
void GtkHostWindow::destroy() { gtk_widget_destroy(GTK_WIDGET(window_)); }
void GtkHostWindow::setTitle(const std::string& title) { gtk_window_set_title(window_, title.c_str()); }

void GtkHostWindow::setDarkTheme(bool dark) {
  // GTK 3 keeps one theme variant per process, which is what both windows follow anyway.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

std::optional<bool> GtkHostWindow::prefersDark() const {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return std::nullopt;
  gboolean preferDark = FALSE;
  gchar* themeName = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name", &themeName, nullptr);
  // A theme whose name ends in "-dark" counts as dark even when the application preference is off;
  // either one makes the answer true.
  const bool darkTheme = themeName && g_str_has_suffix(themeName, "-dark");
  g_free(themeName);
  return preferDark || darkTheme;
}

void GtkHostWindow::setBackgroundColor(Rgba color) {
  // Channels scale from 0–255 to 0–1: an alpha of 128 becomes 128 / 255 ≈ 0.502.
  const GdkRGBA rgba{color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0};
  webkit_web_view_set_background_color(view_, &rgba);
  // The same colour goes into the window's CSS so that areas outside the web view match; with %.3f
  // an alpha of 128 is written as 0.502.
  gchar* css = g_strdup_printf("window { background-color: rgba(%u, %u, %u, %.3f); }", color.r, color.g, color.b, color.a / 255.0);
  // Loading replaces what the provider held before, so repeated calls do not stack rules.
  gtk_css_provider_load_from_data(css_, css, -1, nullptr);
  g_free(css);
}

namespace {

// Move and resize drags start from where the pointer is now, as a press on a native frame would.
bool pointerState(GtkWindow* window, int& x, int& y) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  // The position is read in root (screen) coordinates, which the begin-drag calls expect.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return true;
}

GdkWindowEdge toGdkEdge(ResizeEdge edge) {
  switch (edge) {
    case ResizeEdge::North: return GDK_WINDOW_EDGE_NORTH;
    case ResizeEdge::South: return GDK_WINDOW_EDGE_SOUTH;
    case ResizeEdge::East: return GDK_WINDOW_EDGE_EAST;
    case ResizeEdge::West: return GDK_WINDOW_EDGE_WEST;
    case ResizeEdge::NorthEast: return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeEdge::NorthWest: return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeEdge::SouthEast: return GDK_WINDOW_EDGE_SOUTH_EAST;
    case ResizeEdge::SouthWest: return GDK_WINDOW_EDGE_SOUTH_WEST;
  }
  // Reached only for a value outside the enum; such an edge resizes from the bottom-right corner.
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

}  // namespace

void GtkHostWindow::startMoveDrag() {
  int x = 0, y = 0;
  // Acts as a press of button 1 at the pointer; with no pointer device, nothing happens.
  if (pointerState(window_, x, y)) gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
}

void GtkHostWindow::startResizeDrag(ResizeEdge edge) {
  int x = 0, y = 0;
  if (pointerState(window_, x, y)) gtk_window_begin_resize_drag(window_, toGdkEdge(edge), 1, x, y, GDK_CURRENT_TIME);
}

void GtkHostWindow::evaluateScript(const std::string& script) {
  // No cancellable and no callback are passed, so the script's result and any error are dropped.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void GtkHostWindow::print(std::function<void(std::optional<std::string> error)> done) {
  WebKitPrintOperation* operation = webkit_print_operation_new(view_);
  // Kept on the heap so the "failed" handler can record the error text; `done` receives it, or
  // nullopt, once run_dialog returns.
  auto* failure = new std::optional<std::string>();
  g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer data) {
                     *static_cast<std::optional<std::string>*>(data) = error ? error->message : "print failed";
                   }),
                   failure);
  webkit_print_operation_run_dialog(operation, window_);
  done(*failure);
  delete failure;
  g_object_unref(operation);
}

gboolean GtkHostWindow::onStateEvent(GtkWidget*, GdkEventWindowState* event, gpointer selfPtr) {
  auto* self = static_cast<GtkHostWindow*>(selfPtr);
  // The state is stored before boundsChanged runs, so the callback already sees the new minimized
  // or full-screen value; returning FALSE lets GTK's own handling continue.
  self->state_ = event->new_window_state;
  if (self->events_.boundsChanged) self->events_.boundsChanged(*self);
  return FALSE;
}

gboolean GtkHostWindow::onConfigureEvent(GtkWidget*, GdkEventConfigure*, gpointer selfPtr) {
  auto* self = static_cast<GtkHostWindow*>(selfPtr);
  // Configure events come with every move and resize, so boundsChanged may run many times during
  // one drag.
  if (self->events_.boundsChanged) self->events_.boundsChanged(*self);
  return FALSE;
}

gboolean GtkHostWindow::onMapEvent(GtkWidget*, GdkEvent*, gpointer selfPtr) {
  auto* self = static_cast<GtkHostWindow*>(selfPtr);
  // A window manager may place a new window itself; the restored position is asked for once more.
  g_signal_handlers_disconnect_by_func(self->window_, reinterpret_cast<gpointer>(&GtkHostWindow::onMapEvent), self);
  // Runs only once: the handler disconnects itself, and std::exchange clears the stored position.
  const auto requested = std::exchange(self->requestedPosition_, std::nullopt);
  // Moves again only when the window is not maximized and not already at the spot, e.g. asked for
  // (100, 200) but placed at (0, 0) by the window manager.
  if (requested && !self->isMaximized() && self->outerPosition() != requested) gtk_window_move(self->window_, requested->first, requested->second);
  return FALSE;
}

void GtkHostWindow::onActiveChanged(GObject*, GParamSpec*, gpointer selfPtr) {
  auto* self = static_cast<GtkHostWindow*>(selfPtr);
  // The active flag is read when the notification arrives, so focusChanged receives the new value.
  if (self->events_.focusChanged) self->events_.focusChanged(*self, gtk_window_is_active(self->window_));
}

// Without a closeRequested handler, the close always goes ahead.
gboolean GtkHostWindow::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer selfPtr) {
  auto* self = static_cast<GtkHostWindow*>(selfPtr);
  // TRUE stops the close; the handler decides whether the window may go now.
  if (self->events_.closeRequested && !self->events_.closeRequested(*self)) return TRUE;
  return FALSE;
}

void GtkHostWindow::onDestroy(GtkWidget*, gpointer selfPtr) {
  auto* self = static_cast<GtkHostWindow*>(selfPtr);
  // The caller hears of the destruction before the app forgets this window.
  if (self->events_.destroyed) self->events_.destroyed(*self);
  forgetWindow(self->app_, self);
}

}  // namespace nodera::platform::gtk
