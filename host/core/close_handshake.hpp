#pragma once
// The close handshake of one document window: the host holds a close (of the window, of the
// application, or for an update install) until the window's page has flushed its saves, and asks
// the user through a three-button dialog when that cannot be confirmed. Platform-free: every
// transition takes the current monotonic time and answers the effects the caller must run after
// releasing its lock (announce, arm the watchdog, show the dialog, run the close action), so the
// whole table runs under test with a fake clock.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace nodera {

/** Why a handshake runs; decides the close action and the dialog's texts. */
enum class CloseReason : std::uint8_t { CloseWindow = 0, QuitApp = 1, InstallUpdate = 2 };

/** Where a handshake stands. */
enum class HandshakeState { Idle, BeforeCloseSent, Flushing, FailureDialog, Confirmed };

/** Which message the close dialog shows, by its number. */
enum class CloseDialogMessage : std::uint8_t { NoAnswer = 0, StillFlushing = 1, FlushFailed = 2, CloseFailed = 3 };

/** What the user chose in the close dialog; closing it (Escape) is Cancel. */
enum class CloseDialogAnswer { Retry, GoOn, Cancel };

/** The watchdog's two looks at a handshake: 5 s after the announcement, and 30 s after it. */
enum class WatchdogStage { First, Second };

/** Monotonic time as the handshake reads it. */
using HandshakeClock = std::chrono::steady_clock;

/** Delay of the watchdog's first look after an announcement. */
inline constexpr std::chrono::milliseconds kWatchdogFirstDelay{5000};
/** Further delay of its second look, while the page is still flushing. */
inline constexpr std::chrono::milliseconds kWatchdogSecondDelay{25000};
/** How long after a confirmation a repeated request of the same reason is let through. */
inline constexpr std::chrono::milliseconds kConfirmedGrace{2000};

/** The watchdog look to schedule: for which epoch, which look, after how long. */
struct WatchdogArm {
  std::uint64_t epoch;
  WatchdogStage stage;
  std::chrono::milliseconds delay;
  bool operator==(const WatchdogArm&) const = default;
};

/** The close dialog to show, answered later with its epoch. */
struct CloseDialogRequest {
  std::uint64_t epoch;
  CloseReason reason;
  CloseDialogMessage message;
  bool operator==(const CloseDialogRequest&) const = default;
};

/** The close action to run for a reason; `confirmed` when the page confirmed (a failure is then reported back). */
struct CloseActionRequest {
  std::uint64_t epoch;
  CloseReason reason;
  bool confirmed;
  bool operator==(const CloseActionRequest&) const = default;
};

/** What the caller runs after a transition, outside any lock, in this field order. */
struct CloseEffects {
  /** "before-close" with this epoch goes to the window's page. */
  std::optional<std::uint64_t> beforeClose;
  /** "close-cancelled" with this epoch goes to the window's page. */
  std::optional<std::uint64_t> closeCancelled;
  std::optional<WatchdogArm> watchdog;
  std::optional<CloseDialogRequest> dialog;
  std::optional<CloseActionRequest> action;
  /** A cancelled install leaves the downloaded update ready for later. */
  bool updateKeptReady = false;
  bool operator==(const CloseEffects&) const = default;
};

/** The answer of a close request: whether the close may go through now, and what to run. */
struct CloseRequestOutcome {
  bool allow = false;
  CloseEffects effects;
};

/**
 * The handshake of one window. Epochs come from one counter shared by every window's handshake,
 * so no epoch is ever used twice in a process. Not thread-safe: its owner holds a lock around each
 * call and runs the effects after releasing it.
 */
class CloseHandshake {
 public:
  /** `epochs` numbers every announcement; it is shared by the handshakes of all windows and outlives them. */
  explicit CloseHandshake(std::uint64_t& epochs) : epochs_(epochs) {}

  HandshakeState state() const { return state_; }
  CloseReason reason() const { return reason_; }
  /** The epoch of the current or last announcement; 0 before the first. */
  std::uint64_t epoch() const { return epoch_; }

  /** A close-window or quit-app request (a close button, a quit item); prevented unless just confirmed. */
  CloseRequestOutcome request(CloseReason reason, HandshakeClock::time_point now);
  /** An update install asks to close: starts a handshake, or turns an open close-window one into an install. */
  CloseEffects installRequested();
  /** The page acknowledged the announcement of `epoch`. */
  bool beginFlush(std::uint64_t epoch);
  /** The page reports that its flush for `epoch` failed. */
  CloseEffects flushFailed(std::uint64_t epoch);
  /** The page confirms that everything is saved for `epoch`: the close action runs. */
  CloseEffects confirm(std::uint64_t epoch, HandshakeClock::time_point now);
  /** The close action of a confirmed `epoch` failed: the dialog with message 3 opens. */
  CloseEffects closeActionFailed(std::uint64_t epoch);
  /** An install confirmed for `epoch` cannot go on (no update, installer failed): the close is cancelled. */
  CloseEffects installAbandoned(std::uint64_t epoch);
  /** The watchdog's look at `epoch`; acts only while that epoch is current. */
  CloseEffects watchdogFired(std::uint64_t epoch, WatchdogStage stage);
  /** The close dialog for `epoch` was answered; ignored unless that epoch is current and the dialog is still due. */
  CloseEffects dialogAnswered(std::uint64_t epoch, CloseDialogAnswer answer);

 private:
  CloseEffects announce(CloseReason reason);
  CloseEffects resend() const;
  CloseEffects openDialog(CloseDialogMessage message);
  bool open() const;

  std::uint64_t& epochs_;
  HandshakeState state_ = HandshakeState::Idle;
  CloseReason reason_ = CloseReason::CloseWindow;
  std::uint64_t epoch_ = 0;
  HandshakeClock::time_point confirmedAt_{};
};

/** The texts of the close dialog: the quit variant, or the update variant for an install. */
struct CloseDialogTexts {
  const char* title;
  const char* retry;
  const char* goOn;
  const char* cancel;
  /** The message followed by the warning about the go-on button. */
  std::string text;
};

/** The dialog's texts for a reason and message. */
CloseDialogTexts closeDialogTexts(CloseReason reason, CloseDialogMessage message);

}  // namespace nodera
