/*
 * Opens document windows with frameless, transparent chrome and wires each window's events to the
 * shared close handshakes. Only the first window is tied to the saved bounds. A live count of
 * windows triggers lastClosed_ when it drops to zero.
 */
#include "app/document_windows.hpp"

#include "app/window_chrome.hpp"

namespace nodera {
namespace {

constexpr std::string_view kFirstLabel = "main";
constexpr std::string_view kLaterPrefix = "main-";

}  // namespace

bool isDocumentWindow(std::string_view label) { return label == kFirstLabel || label.starts_with(kLaterPrefix); }

platform::Window* DocumentWindows::open(std::string& error) {
  platform::WindowConfig config;
  // opened_ counts only windows actually created, so labels run main, main-2, main-3; with opened_
  // at 2 the next label is main-3, and main is never given out again.
  config.label = opened_ == 0 ? std::string(kFirstLabel) : std::string(kLaterPrefix) + std::to_string(opened_ + 1);
  config.title = kDisplayName;
  config.page = "index.html";
  config.width = kMainWidth;
  config.height = kMainHeight;
  config.minWidth = kMainMinWidth;
  config.minHeight = kMainMinHeight;
  config.decorated = false;
  config.transparent = true;
  config.shadow = true;
  const bool first = config.label == kFirstLabel;
  if (first) bounds_.restoreInto(config);
  platform::WindowEvents events;
  if (first) events.boundsChanged = [this](platform::Window& window) { bounds_.observe(window); };
  // Each page hears only its own window's focus changes.
  events.focusChanged = [this](platform::Window& window, bool focused) {
    host_.emitTo(window, "nodera://lifecycle", {{"event", focused ? "foreground" : "background"}});
  };
  events.closeRequested = [this](platform::Window& window) {
    // Bounds are written before the handshake starts, so they are saved even when the page then
    // holds the close.
    if (window.label() == kFirstLabel) bounds_.flush(window);
    return closes_.requestClose(window);
  };
  events.destroyed = [this](platform::Window& window) {
    closes_.forget(window.label());
    // The count rises only after a successful create, so it reaches zero once every created window
    // has been destroyed.
    if (--live_ == 0) lastClosed_();
  };
  auto* window = host_.app.createWindow(config, std::move(events), error);
  if (!window) return nullptr;
  ++opened_;
  ++live_;
  applyChromeTheme(*window, window->prefersDark().value_or(false));
  return window;
}

}  // namespace nodera
