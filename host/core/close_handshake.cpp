/*
 * Runs the close handshake as a state machine whose methods return CloseEffects for the caller to
 * carry out. Each announce starts a new epoch, asks the page to prepare with before-close, and
 * arms a first watchdog. Page answers, watchdog firings and dialog answers carry an epoch, and
 * those from earlier epochs are ignored. The path runs Idle, BeforeCloseSent, Flushing, Confirmed;
 * failures and timeouts divert to FailureDialog, whose answer retries, goes on regardless, or
 * cancels.
 */
#include "core/close_handshake.hpp"

namespace nodera {

bool CloseHandshake::open() const {
  // These three states are the ones a page answer can still act on; Idle and Confirmed are not
  // among them.
  return state_ == HandshakeState::BeforeCloseSent || state_ == HandshakeState::Flushing || state_ == HandshakeState::FailureDialog;
}

CloseEffects CloseHandshake::announce(CloseReason reason) {
  // Epochs come from a counter that only rises, so any answer to an earlier announcement no longer
  // matches `epoch_`.
  epoch_ = ++epochs_;
  reason_ = reason;
  state_ = HandshakeState::BeforeCloseSent;
  CloseEffects effects;
  effects.beforeClose = epoch_;
  effects.watchdog = WatchdogArm{epoch_, WatchdogStage::First, kWatchdogFirstDelay};
  return effects;
}

// Sends before-close again under the same epoch, without arming another watchdog.
CloseEffects CloseHandshake::resend() const {
  CloseEffects effects;
  effects.beforeClose = epoch_;
  return effects;
}

CloseEffects CloseHandshake::openDialog(CloseDialogMessage message) {
  state_ = HandshakeState::FailureDialog;
  CloseEffects effects;
  effects.dialog = CloseDialogRequest{epoch_, reason_, message};
  return effects;
}

CloseRequestOutcome CloseHandshake::request(CloseReason reason, HandshakeClock::time_point now) {
  // Within kConfirmedGrace of a confirm, repeating the same reason returns to Idle and lets the
  // close proceed (true). A different reason starts a fresh handshake, except a window close
  // during a quit.
  if (state_ == HandshakeState::Confirmed && now - confirmedAt_ <= kConfirmedGrace) {
    // The confirmed close is under way: the same request again goes through.
    if (reason == reason_) {
      state_ = HandshakeState::Idle;
      return {true, {}};
    }
    // A window close during a confirmed quit waits for the quit.
    if (reason == CloseReason::CloseWindow && reason_ == CloseReason::QuitApp) return {false, resend()};
    return {false, announce(reason)};
  }
  if (state_ == HandshakeState::Idle || state_ == HandshakeState::Confirmed) return {false, announce(reason)};
  // A handshake is open: a quit widens a window close into a quit; the page hears it again.
  if (reason != CloseReason::CloseWindow && reason_ == CloseReason::CloseWindow) reason_ = CloseReason::QuitApp;
  return {false, resend()};
}

CloseEffects CloseHandshake::installRequested() {
  if (state_ == HandshakeState::Idle || state_ == HandshakeState::Confirmed) return announce(CloseReason::InstallUpdate);
  // An open window close is turned into an install without resending; other open handshakes keep
  // their reason.
  if (reason_ == CloseReason::CloseWindow) reason_ = CloseReason::InstallUpdate;
  return {};
}

bool CloseHandshake::beginFlush(std::uint64_t epoch) {
  // Epoch 0 is never accepted as an answer.
  if (epoch == 0 || epoch != epoch_) return false;
  if (state_ == HandshakeState::BeforeCloseSent) {
    state_ = HandshakeState::Flushing;
    return true;
  }
  // A repeated start, or one arriving while the dialog shows, is accepted without changing state.
  return state_ == HandshakeState::Flushing || state_ == HandshakeState::FailureDialog;
}

CloseEffects CloseHandshake::flushFailed(std::uint64_t epoch) {
  if (epoch == 0 || epoch != epoch_) return {};
  if (state_ != HandshakeState::BeforeCloseSent && state_ != HandshakeState::Flushing) return {};
  return openDialog(CloseDialogMessage::FlushFailed);
}

CloseEffects CloseHandshake::confirm(std::uint64_t epoch, HandshakeClock::time_point now) {
  // Any of the three open states may confirm. The time is kept for the grace check in request.
  if (epoch == 0 || epoch != epoch_ || !open()) return {};
  state_ = HandshakeState::Confirmed;
  confirmedAt_ = now;
  CloseEffects effects;
  effects.action = CloseActionRequest{epoch_, reason_, true};
  return effects;
}

CloseEffects CloseHandshake::closeActionFailed(std::uint64_t epoch) {
  if (epoch != epoch_) return {};
  // A failed action after a confirm reopens the handshake so that the CloseFailed dialog can be
  // shown.
  if (state_ == HandshakeState::Confirmed) state_ = HandshakeState::BeforeCloseSent;
  if (state_ != HandshakeState::BeforeCloseSent && state_ != HandshakeState::Flushing) return {};
  return openDialog(CloseDialogMessage::CloseFailed);
}

CloseEffects CloseHandshake::installAbandoned(std::uint64_t epoch) {
  // Applies only after a confirm; it returns to Idle and reports the close as cancelled.
  if (epoch != epoch_ || state_ != HandshakeState::Confirmed) return {};
  state_ = HandshakeState::Idle;
  CloseEffects effects;
  effects.closeCancelled = epoch_;
  return effects;
}

CloseEffects CloseHandshake::watchdogFired(std::uint64_t epoch, WatchdogStage stage) {
  if (epoch != epoch_) return {};
  // A first watchdog with no answer at all opens the NoAnswer dialog. One firing during a flush
  // instead arms a second, longer wait.
  if (stage == WatchdogStage::First) {
    if (state_ == HandshakeState::BeforeCloseSent) return openDialog(CloseDialogMessage::NoAnswer);
    if (state_ == HandshakeState::Flushing) {
      CloseEffects effects;
      effects.watchdog = WatchdogArm{epoch_, WatchdogStage::Second, kWatchdogSecondDelay};
      return effects;
    }
    return {};
  }
  if (state_ == HandshakeState::BeforeCloseSent || state_ == HandshakeState::Flushing) return openDialog(CloseDialogMessage::StillFlushing);
  return {};
}

CloseEffects CloseHandshake::dialogAnswered(std::uint64_t epoch, CloseDialogAnswer answer) {
  if (epoch != epoch_ || state_ != HandshakeState::FailureDialog) return {};
  switch (answer) {
    case CloseDialogAnswer::Retry:
      // Retry announces anew, with a new epoch and a new first watchdog.
      return announce(reason_);
    case CloseDialogAnswer::GoOn: {
      state_ = HandshakeState::Idle;
      CloseEffects effects;
      effects.action = CloseActionRequest{epoch_, reason_, false};
      return effects;
    }
    case CloseDialogAnswer::Cancel:
      break;
  }
  // Cancel returns to Idle. For an install it also reports the update as kept ready.
  state_ = HandshakeState::Idle;
  CloseEffects effects;
  effects.updateKeptReady = reason_ == CloseReason::InstallUpdate;
  effects.closeCancelled = epoch_;
  return effects;
}

CloseDialogTexts closeDialogTexts(CloseReason reason, CloseDialogMessage message) {
  static constexpr const char* kMessages[] = {
      "页面尚未响应保存请求，无法确认最近的修改已保存。",
      "保存仍未完成。你可以继续重试，也可以取消操作，留在文档中。",
      "最近的修改尚未全部保存。请重试保存，或取消后处理保存问题。",
      "文档已完成本次保存，但窗口没有关闭。可以重试或取消操作。",
  };
  // The message's enum value indexes the four bodies, so the order of CloseDialogMessage must
  // match this array.
  const std::string body = kMessages[static_cast<std::uint8_t>(message)];
  // Only the update case has its own title, buttons and warning; every other reason gets the quit
  // wording.
  if (reason == CloseReason::InstallUpdate) {
    return {"安装更新前保存", "重试保存", "跳过保存并安装", "取消更新", body + "\n\n选择“跳过保存并安装”可能丢失尚未保存的修改。"};
  }
  return {"退出前保存", "重试保存", "仍然退出", "取消退出", body + "\n\n选择“仍然退出”可能丢失尚未保存的修改。"};
}

}  // namespace nodera
