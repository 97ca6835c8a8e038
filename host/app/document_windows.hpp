#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "app/close_handshakes.hpp"
#include "app/host_context.hpp"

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
   * of a document window goes through `closes`, which holds it until the page has saved.
   */
  DocumentWindows(HostContext& host, CloseHandshakes& closes, std::function<void()> lastClosed)
      : host_(host), closes_(closes), lastClosed_(std::move(lastClosed)) {}

  /** Opens one more document window; nullptr with `error` set when it cannot be created. */
  platform::Window* open(std::string& error);

 private:
  HostContext& host_;
  CloseHandshakes& closes_;
  std::function<void()> lastClosed_;
  unsigned opened_ = 0;  // windows opened so far, which numbers the next label
  unsigned live_ = 0;
};

}  // namespace nodera
