// Hands URLs to the desktop's default handler through GIO, never through a shell.
#include <gio/gio.h>

#include "platform/gtk/gtk_internal.hpp"

namespace nodera::platform::gtk {

std::optional<std::string> GtkShell::openExternalUri(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return std::nullopt;
  std::string message = error ? error->message : "no handler for the address";
  if (error) g_error_free(error);
  return message;
}

}  // namespace nodera::platform::gtk
