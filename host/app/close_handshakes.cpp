/*
 * Keeps one CloseHandshake per window label and turns its transitions into host actions. Each
 * entry point parses the page's epoch text, lets decide() pick the transition under the mutex,
 * then hands the resulting CloseEffects to run() with the lock released. Those effects emit
 * lifecycle events, arm main-loop timers, show a choice dialog and destroy windows. Timer and
 * dialog callbacks capture only the label and re-enter through the same decide-then-run path, so
 * after forget() they find no handshake and do nothing.
 */
#include "app/close_handshakes.hpp"

#include "core/epoch.hpp"

namespace nodera {
namespace {

constexpr const char* kLifecycle = "nodera://lifecycle";

// The epoch travels as decimal text, so the full 64-bit value reaches the page without being
// rounded to a JavaScript number; parseEpoch reads it back from the page's commands.
nlohmann::ordered_json lifecycle(const char* event, std::uint64_t epoch) {
  return {{"event", event}, {"epoch", std::to_string(epoch)}};
}

// Button indexes follow the dialog's order built in run(): 0 is retry and 1 is go on; any other
// index, such as 2, is cancel.
CloseDialogAnswer answerOf(int button) {
  switch (button) {
    case 0: return CloseDialogAnswer::Retry;
    case 1: return CloseDialogAnswer::GoOn;
    default: return CloseDialogAnswer::Cancel;
  }
}

}  // namespace

template <typename Step>
CloseEffects CloseHandshakes::decide(const std::string& label, Step step) {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(label);
  // An unknown label yields empty effects, which run() then turns into nothing.
  if (it == windows_.end()) return {};
  return step(it->second);
}

bool CloseHandshakes::requestClose(platform::Window& window) {
  CloseRequestOutcome outcome;
  {
    std::lock_guard lock(mutex_);
    // The first close request of a window creates its handshake from epochs_; later requests reuse
    // it.
    auto it = windows_.try_emplace(window.label(), epochs_).first;
    outcome = it->second.request(CloseReason::CloseWindow, HandshakeClock::now());
  }
  run(window.label(), outcome.effects);
  return outcome.allow;
}

void CloseHandshakes::forget(const std::string& label) {
  std::lock_guard lock(mutex_);
  windows_.erase(label);
}

bool CloseHandshakes::beginFlush(const std::string& label, std::string_view epochText) {
  const auto epoch = parseEpoch(epochText);
  if (!epoch) return false;
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(label);
  return it != windows_.end() && it->second.beginFlush(*epoch);
}

void CloseHandshakes::flushFailed(const std::string& label, std::string_view epochText) {
  const auto epoch = parseEpoch(epochText);
  if (!epoch) return;
  run(label, decide(label, [&](CloseHandshake& h) { return h.flushFailed(*epoch); }));
}

std::optional<std::string> CloseHandshakes::confirm(const std::string& label, std::string_view epochText) {
  const auto epoch = parseEpoch(epochText);
  if (!epoch) return std::nullopt;
  return run(label, decide(label, [&](CloseHandshake& h) { return h.confirm(*epoch, HandshakeClock::now()); }));
}

std::optional<std::string> CloseHandshakes::run(const std::string& label, const CloseEffects& effects) {
  auto* window = host_.app.findWindow(label);
  if (window && effects.beforeClose) host_.emitTo(*window, kLifecycle, lifecycle("before-close", *effects.beforeClose));
  if (window && effects.closeCancelled) host_.emitTo(*window, kLifecycle, lifecycle("close-cancelled", *effects.closeCancelled));
  if (const auto arm = effects.watchdog) {
    host_.app.postToMainAfter(arm->delay, [this, label, arm = *arm] {
      // Reports the epoch and stage captured when the timer was armed, not the handshake's current
      // ones.
      run(label, decide(label, [&](CloseHandshake& h) { return h.watchdogFired(arm.epoch, arm.stage); }));
    });
  }
  if (const auto request = effects.dialog) {
    const auto texts = closeDialogTexts(request->reason, request->message);
    platform::ChoiceDialog dialog{texts.title, texts.text, {texts.retry, texts.goOn, texts.cancel}};
    // window may be null when the window is already gone; the answer is applied by label, not
    // through the window pointer.
    host_.app.dialogs().choose(window, dialog, [this, label, epoch = request->epoch](int button) {
      run(label, decide(label, [&](CloseHandshake& h) { return h.dialogAnswered(epoch, answerOf(button)); }));
    });
  }
  if (effects.action) return runAction(label, *effects.action);
  return std::nullopt;
}

std::optional<std::string> CloseHandshakes::runAction(const std::string& label, const CloseActionRequest& action) {
  std::optional<std::string> error;
  switch (action.reason) {
    case CloseReason::CloseWindow:
      if (!host_.app.findWindow(label)) {
        // With no window left, the break leads to the confirmed check below, which records the
        // failure and answers this error code.
        error = "MAIN_WINDOW_MISSING";
        break;
      }
      // After the page has its answer: destroying the window ends the page that waits for it.
      host_.app.postToMain([this, label] {
        if (auto* window = host_.app.findWindow(label)) window->destroy();
      });
      return std::nullopt;
    case CloseReason::QuitApp:
      host_.app.exit(0);
      return std::nullopt;
    case CloseReason::InstallUpdate:
      // This host installs no updates: no downloaded update is ever present, so the close is called off.
      run(label, decide(label, [&](CloseHandshake& h) { return h.installAbandoned(action.epoch); }));
      return std::nullopt;
  }
  // Reached after the break above: a confirmed action that failed is reported to the handshake
  // before its error goes back to confirm_close.
  if (action.confirmed) run(label, decide(label, [&](CloseHandshake& h) { return h.closeActionFailed(action.epoch); }));
  return error;
}

void registerCloseCommands(CommandRegistry& registry, CloseHandshakes& handshakes) {
  // Each command requires a string epoch; the handlers keep a reference to handshakes, so it must
  // outlive every use of the registry.
  const std::vector<ArgSpec> epoch{{"epoch", ArgType::String, true}};
  registry.add("begin_close_flush", epoch, [&handshakes](const CommandContext& context, const nlohmann::json& args, Reply reply) {
    reply(nlohmann::ordered_json(handshakes.beginFlush(context.windowLabel, args.at("epoch").get<std::string>())));
  });
  registry.add("close_flush_failed", epoch, [&handshakes](const CommandContext& context, const nlohmann::json& args, Reply reply) {
    // Answers before running the transition, so the page's call settles whatever dialog or event
    // the failure then brings.
    reply(nlohmann::ordered_json());
    handshakes.flushFailed(context.windowLabel, args.at("epoch").get<std::string>());
  });
  registry.add("confirm_close", epoch, [&handshakes](const CommandContext& context, const nlohmann::json& args, Reply reply) {
    if (auto error = handshakes.confirm(context.windowLabel, args.at("epoch").get<std::string>())) reply(CommandError{*error});
    else reply(nlohmann::ordered_json());
  });
}

}  // namespace nodera
