/*
 * Switches a window's theme, and gives document windows only an opaque light or dark background
 * colour.
 */
#include "app/window_chrome.hpp"

#include "app/document_windows.hpp"

namespace nodera {

void applyChromeTheme(platform::Window& window, bool dark) {
  window.setDarkTheme(dark);
  if (!isDocumentWindow(window.label())) return;
  static constexpr platform::Rgba kLight{252, 252, 250, 255};
  static constexpr platform::Rgba kDark{21, 26, 24, 255};
  window.setBackgroundColor(dark ? kDark : kLight);
}

}  // namespace nodera
