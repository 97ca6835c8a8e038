#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/host_context.hpp"
#include "core/close_handshake.hpp"

namespace nodera {

/**
 * The close handshakes of the document windows, one per window, on one epoch counter. Each window's
 * page hears only its own "before-close" and "close-cancelled", and the commands a page sends act
 * on its own window's handshake only, so a page without a document (settings) or another document
 * window can neither confirm nor fail a close it was never asked about. Every transition is decided
 * under the lock and acted on after releasing it: the actions destroy windows and show dialogs,
 * which may re-enter here. Everything runs on the main thread; the watchdog is a main-loop timer.
 */
class CloseHandshakes {
 public:
  explicit CloseHandshakes(HostContext& host) : host_(host) {}

  /** A document window's close request: true when it may close now, else the page was asked to flush. */
  bool requestClose(platform::Window& window);
  /** Drops the handshake of a window that is gone; its timers and dialog answers then find nothing. */
  void forget(const std::string& label);

  /** `begin_close_flush` from the page of window `label`. */
  bool beginFlush(const std::string& label, std::string_view epochText);
  /** `close_flush_failed` from the page of window `label`. */
  void flushFailed(const std::string& label, std::string_view epochText);
  /** `confirm_close` from the page of window `label`: the close action's error, if it failed. */
  std::optional<std::string> confirm(const std::string& label, std::string_view epochText);

 private:
  template <typename Step>
  CloseEffects decide(const std::string& label, Step step);
  /** Runs a transition's effects; answers the error of a confirmed close action that failed. */
  std::optional<std::string> run(const std::string& label, const CloseEffects& effects);
  std::optional<std::string> runAction(const std::string& label, const CloseActionRequest& action);

  HostContext& host_;
  std::mutex mutex_;
  std::uint64_t epochs_ = 0;
  std::map<std::string, CloseHandshake, std::less<>> windows_;
};

/** Registers `begin_close_flush`, `close_flush_failed` and `confirm_close`. */
void registerCloseCommands(CommandRegistry& registry, CloseHandshakes& handshakes);

}  // namespace nodera
