// The monitors as GDK reports them, in application pixels like every other GTK coordinate.
#include "platform/gtk/gtk_internal.hpp"

namespace nodera::platform::gtk {
namespace {

DesktopRect rectOf(const GdkRectangle& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

DesktopRect workAreaOf(GdkMonitor* monitor) {
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return rectOf(area);
}

std::optional<std::vector<MonitorArea>> readMonitors(GdkDisplay* display) {
  if (!display) return std::nullopt;
  const int count = gdk_display_get_n_monitors(display);
  if (count < 0) return std::nullopt;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  std::vector<MonitorArea> monitors;
  const auto add = [&](GdkMonitor* monitor) {
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(monitor, &geometry);
    monitors.push_back({rectOf(geometry), workAreaOf(monitor)});
  };
  if (primary) add(primary);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor && monitor != primary) add(monitor);
  }
  return monitors;
}

bool positionsUsable(GdkDisplay* display) {
  // Compared by type name: the X11 header would bring its macros into the whole file.
  const GType x11 = g_type_from_name("GdkX11Display");
  return display && x11 != 0 && G_TYPE_CHECK_INSTANCE_TYPE(display, x11);
}

}  // namespace nodera::platform::gtk
