#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "app/close_handshakes.hpp"
#include "app/host_context.hpp"
#include "app/main_window_bounds.hpp"

namespace nodera {

/** Whether a window label names a document window: "main" for the first, "main-2", "main-3" … after it. */
bool isDocumentWindow(std::string_view label);

/**
 * The application's document windows, all on the front end's start page in the one web context: the
 * first at start-up, another for each later launch of the same profile or automation request.
 */
class DocumentWindows {
 public:
  /**
   * `lastClosed` runs on the main thread once the last document window is gone; every close request
   * of a document window goes through `closes`, which holds it until the page has saved. The first
   * window opens at the bounds `bounds` kept, which records its moves and writes them on each of its
   * close requests, before the handshake.
   */
  DocumentWindows(HostContext& host, CloseHandshakes& closes, MainWindowBounds& bounds, std::function<void()> lastClosed)
      : host_(host), closes_(closes), bounds_(bounds), lastClosed_(std::move(lastClosed)) {}

  /** Opens one more document window; nullptr with `error` set when it cannot be created. */
  platform::Window* open(std::string& error);

 private:
  HostContext& host_;
  CloseHandshakes& closes_;
  MainWindowBounds& bounds_;
  std::function<void()> lastClosed_;
  unsigned opened_ = 0;  // windows opened so far, which numbers the next label
  unsigned live_ = 0;
};

}  // namespace nodera
