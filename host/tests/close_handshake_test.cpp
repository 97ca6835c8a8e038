/*
 * Tests the close handshake a window runs before closing, quitting or installing an update. A
 * request takes the next epoch and announces it with a beforeClose message and a 5 s watchdog. The
 * page may then acknowledge with beginFlush, confirm, or report a failed flush, and each call
 * returns the effects the host must carry out. Watchdog expiry, dialog answers and failed close
 * actions move the handshake between Idle, BeforeCloseSent, Flushing, FailureDialog and Confirmed.
 * Calls naming any epoch other than the current one change nothing, and epochs come from one
 * counter that several handshakes can share.
 */
#include "core/close_handshake.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace nodera {
namespace {

using namespace std::chrono_literals;
using State = HandshakeState;
using Reason = CloseReason;

// A default time point serves as the fake clock's zero; only the elapsed time from it matters.
const HandshakeClock::time_point kStart{};

// One window's handshake on a shared epoch counter, with a fake clock that tests move by hand.
struct Fixture {
  // The handshake holds this counter, and declaring it first guarantees it is constructed before
  // `handshake`.
  std::uint64_t epochs = 0;
  CloseHandshake handshake{epochs};
  HandshakeClock::time_point now = kStart;

  CloseRequestOutcome close(Reason reason = Reason::CloseWindow) { return handshake.request(reason, now); }
  // Confirms whichever epoch is current, so tests that retry need not track the number.
  CloseEffects confirmCurrent() { return handshake.confirm(handshake.epoch(), now); }
};

// Effects of a fresh announcement: beforeClose for the epoch plus a first-stage watchdog of 5000
// ms.
CloseEffects announced(std::uint64_t epoch) {
  CloseEffects effects;
  effects.beforeClose = epoch;
  effects.watchdog = WatchdogArm{epoch, WatchdogStage::First, 5000ms};
  return effects;
}

// A re-send repeats beforeClose for the same epoch with no watchdog, so the one already running
// keeps its deadline.
CloseEffects resent(std::uint64_t epoch) {
  CloseEffects effects;
  effects.beforeClose = epoch;
  return effects;
}

CloseEffects dialog(std::uint64_t epoch, Reason reason, CloseDialogMessage message) {
  CloseEffects effects;
  effects.dialog = CloseDialogRequest{epoch, reason, message};
  return effects;
}

CloseEffects action(std::uint64_t epoch, Reason reason, bool confirmed) {
  CloseEffects effects;
  effects.action = CloseActionRequest{epoch, reason, confirmed};
  return effects;
}

// updateKept is set only when an install handshake is cancelled; it tells the host the update
// stays ready.
CloseEffects cancelled(std::uint64_t epoch, bool updateKept = false) {
  CloseEffects effects;
  effects.closeCancelled = epoch;
  effects.updateKeptReady = updateKept;
  return effects;
}

TEST(CloseHandshake, CloseFlushConfirmRunsTheCloseAction) {
  Fixture f;
  const auto first = f.close();
  EXPECT_FALSE(first.allow);
  EXPECT_EQ(first.effects, announced(1));
  EXPECT_EQ(f.handshake.state(), State::BeforeCloseSent);
  // The first request on a counter starting at 0 yields epoch 1. beginFlush returns true only for
  // the current epoch.
  EXPECT_TRUE(f.handshake.beginFlush(1));
  EXPECT_EQ(f.handshake.state(), State::Flushing);
  EXPECT_TRUE(f.handshake.beginFlush(1));  // repeated acknowledgement while flushing
  // `confirmed` is true because the page confirmed; GoOn answers run the same action with false.
  EXPECT_EQ(f.confirmCurrent(), action(1, Reason::CloseWindow, true));
  EXPECT_EQ(f.handshake.state(), State::Confirmed);
  EXPECT_EQ(f.handshake.reason(), Reason::CloseWindow);
}

TEST(CloseHandshake, ConfirmWithoutAcknowledgementAlsoCloses) {
  Fixture f;
  f.close();
  EXPECT_EQ(f.confirmCurrent(), action(1, Reason::CloseWindow, true));
}

TEST(CloseHandshake, SecondClickResendsTheSameEpochAndKeepsTheWindow) {
  Fixture f;
  f.close();
  // The state carries over between iterations: beginFlush moves it to Flushing, then flushFailed
  // moves it to FailureDialog. In each of the three open states, a second click only re-sends
  // epoch 1.
  for (State open : {State::BeforeCloseSent, State::Flushing, State::FailureDialog}) {
    if (open == State::Flushing) f.handshake.beginFlush(1);
    if (open == State::FailureDialog) f.handshake.flushFailed(1);
    ASSERT_EQ(f.handshake.state(), open);
    const auto again = f.close();
    EXPECT_FALSE(again.allow);
    EXPECT_EQ(again.effects, resent(1));
    EXPECT_EQ(f.handshake.state(), open);
  }
}

TEST(CloseHandshake, QuitDuringAnOpenWindowCloseTurnsItIntoAQuit) {
  Fixture f;
  f.close();
  f.handshake.beginFlush(1);
  // The open handshake's reason becomes QuitApp without a new epoch, and the later confirmation
  // runs the quit.
  const auto quit = f.close(Reason::QuitApp);
  EXPECT_FALSE(quit.allow);
  EXPECT_EQ(quit.effects, resent(1));
  EXPECT_EQ(f.handshake.reason(), Reason::QuitApp);
  EXPECT_EQ(f.confirmCurrent(), action(1, Reason::QuitApp, true));
}

TEST(CloseHandshake, TheTwoSecondRuleAfterAConfirmation) {
  struct Case {
    const char* name;
    Reason confirmed;
    Reason request;
    std::chrono::milliseconds after;
    bool allow;
    CloseEffects effects;
    State state;
  };
  // After a confirmation, the same reason again within 2000 ms (inclusive) is allowed and leaves
  // the handshake Idle, while at 2001 ms it announces epoch 2. A window close during a confirmed
  // quit only re-sends, but a quit after a confirmed window close starts its own handshake.
  const Case cases[] = {
      {"same reason within 2 s goes through", Reason::CloseWindow, Reason::CloseWindow, 2000ms, true, {}, State::Idle},
      {"same reason after 2 s starts over", Reason::CloseWindow, Reason::CloseWindow, 2001ms, false, announced(2), State::BeforeCloseSent},
      {"window close during a confirmed quit re-sends", Reason::QuitApp, Reason::CloseWindow, 500ms, false, resent(1), State::Confirmed},
      {"quit during a confirmed window close starts a quit", Reason::CloseWindow, Reason::QuitApp, 500ms, false, announced(2), State::BeforeCloseSent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.close(c.confirmed);
    f.confirmCurrent();
    f.now += c.after;
    const auto outcome = f.close(c.request);
    EXPECT_EQ(outcome.allow, c.allow);
    EXPECT_EQ(outcome.effects, c.effects);
    EXPECT_EQ(f.handshake.state(), c.state);
  }
}

TEST(CloseHandshake, FlushFailureShowsTheDialogAtOnce) {
  // From both BeforeCloseSent and Flushing, a failed flush opens the dialog without waiting for a
  // watchdog.
  for (bool acknowledged : {false, true}) {
    Fixture f;
    f.close();
    if (acknowledged) f.handshake.beginFlush(1);
    EXPECT_EQ(f.handshake.flushFailed(1), dialog(1, Reason::CloseWindow, CloseDialogMessage::FlushFailed));
    EXPECT_EQ(f.handshake.state(), State::FailureDialog);
    // A second report while the dialog shows opens no second dialog.
    EXPECT_EQ(f.handshake.flushFailed(1), CloseEffects{});
  }
}

TEST(CloseHandshake, WatchdogAtFiveAndThirtySeconds) {
  {
    SCOPED_TRACE("no acknowledgement within 5 s");
    Fixture f;
    f.close();
    // The first stage ends with a NoAnswer dialog if no acknowledgement came.
    EXPECT_EQ(f.handshake.watchdogFired(1, WatchdogStage::First), dialog(1, Reason::CloseWindow, CloseDialogMessage::NoAnswer));
    EXPECT_EQ(f.handshake.state(), State::FailureDialog);
  }
  {
    SCOPED_TRACE("still flushing: looks again 25 s later, then the dialog");
    Fixture f;
    f.close();
    f.handshake.beginFlush(1);
    CloseEffects again;
    // If the page is flushing when the first stage fires, a second stage is armed for 25000 ms, 30
    // s in all. Its expiry then shows StillFlushing.
    again.watchdog = WatchdogArm{1, WatchdogStage::Second, 25000ms};
    EXPECT_EQ(f.handshake.watchdogFired(1, WatchdogStage::First), again);
    EXPECT_EQ(f.handshake.state(), State::Flushing);
    EXPECT_EQ(f.handshake.watchdogFired(1, WatchdogStage::Second), dialog(1, Reason::CloseWindow, CloseDialogMessage::StillFlushing));
  }
  {
    SCOPED_TRACE("confirmed or cancelled in time: nothing");
    Fixture f;
    f.close();
    f.confirmCurrent();
    EXPECT_EQ(f.handshake.watchdogFired(1, WatchdogStage::First), CloseEffects{});
    EXPECT_EQ(f.handshake.state(), State::Confirmed);
  }
  {
    SCOPED_TRACE("a watchdog of an older epoch does nothing");
    Fixture f;
    f.close();
    f.handshake.flushFailed(1);
    // Retry moves the handshake to epoch 2, so the epoch-1 watchdog finds nothing of its own.
    f.handshake.dialogAnswered(1, CloseDialogAnswer::Retry);
    ASSERT_EQ(f.handshake.epoch(), 2u);
    EXPECT_EQ(f.handshake.watchdogFired(1, WatchdogStage::First), CloseEffects{});
    EXPECT_EQ(f.handshake.state(), State::BeforeCloseSent);
  }
}

TEST(CloseHandshake, ConfirmAfterTheDialogAppearedStillClosesAndTheLaterAnswerIsIgnored) {
  Fixture f;
  f.close();
  f.handshake.watchdogFired(1, WatchdogStage::First);
  ASSERT_EQ(f.handshake.state(), State::FailureDialog);
  // Even in FailureDialog, acknowledgement and confirmation for the current epoch are accepted.
  // Once Confirmed, every answer to the stale dialog is dropped.
  EXPECT_TRUE(f.handshake.beginFlush(1));  // a late acknowledgement is still welcome
  EXPECT_EQ(f.confirmCurrent(), action(1, Reason::CloseWindow, true));
  for (auto answer : {CloseDialogAnswer::Retry, CloseDialogAnswer::GoOn, CloseDialogAnswer::Cancel}) {
    EXPECT_EQ(f.handshake.dialogAnswered(1, answer), CloseEffects{});
  }
  EXPECT_EQ(f.handshake.state(), State::Confirmed);
}

TEST(CloseHandshake, DialogAnswers) {
  struct Case {
    const char* name;
    Reason reason;
    CloseDialogAnswer answer;
    CloseEffects effects;
    State state;
  };
  // Retry announces a new epoch. GoOn runs the action unconfirmed and returns to Idle. Cancel
  // reports closeCancelled, with updateKeptReady only for InstallUpdate. Every case keeps its
  // reason.
  const Case cases[] = {
      {"retry announces a new epoch", Reason::CloseWindow, CloseDialogAnswer::Retry, announced(2), State::BeforeCloseSent},
      {"quit anyway closes without a flush", Reason::CloseWindow, CloseDialogAnswer::GoOn, action(1, Reason::CloseWindow, false), State::Idle},
      {"quit anyway for a quit exits", Reason::QuitApp, CloseDialogAnswer::GoOn, action(1, Reason::QuitApp, false), State::Idle},
      {"cancel tells the page", Reason::CloseWindow, CloseDialogAnswer::Cancel, cancelled(1), State::Idle},
      {"skip saving installs", Reason::InstallUpdate, CloseDialogAnswer::GoOn, action(1, Reason::InstallUpdate, false), State::Idle},
      {"cancelling an update keeps it ready", Reason::InstallUpdate, CloseDialogAnswer::Cancel, cancelled(1, true), State::Idle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Install handshakes start through installRequested rather than request; either way this
    // fixture is at epoch 1.
    if (c.reason == Reason::InstallUpdate) f.handshake.installRequested();
    else f.close(c.reason);
    f.handshake.flushFailed(1);
    EXPECT_EQ(f.handshake.dialogAnswered(1, c.answer), c.effects);
    EXPECT_EQ(f.handshake.state(), c.state);
    EXPECT_EQ(f.handshake.reason(), c.reason);
  }
}

TEST(CloseHandshake, StaleAndUnknownEpochsChangeNothing) {
  Fixture f;
  f.close();
  f.handshake.flushFailed(1);
  f.handshake.dialogAnswered(1, CloseDialogAnswer::Retry);  // epoch 2 is current now
  ASSERT_EQ(f.handshake.state(), State::BeforeCloseSent);
  // 0 and 1 are older epochs and 3 has not been issued. All four entry points refuse each of them,
  // and the state stays put.
  for (std::uint64_t epoch : {0ull, 1ull, 3ull}) {
    SCOPED_TRACE(epoch);
    EXPECT_FALSE(f.handshake.beginFlush(epoch));
    EXPECT_EQ(f.handshake.flushFailed(epoch), CloseEffects{});
    EXPECT_EQ(f.handshake.confirm(epoch, f.now), CloseEffects{});
    EXPECT_EQ(f.handshake.dialogAnswered(epoch, CloseDialogAnswer::GoOn), CloseEffects{});
    EXPECT_EQ(f.handshake.state(), State::BeforeCloseSent);
  }
}

TEST(CloseHandshake, NothingIsAnsweredWithoutAnOpenHandshake) {
  Fixture f;
  // Before any request no epoch is current, so even 0, the counter's starting value, is refused.
  EXPECT_FALSE(f.handshake.beginFlush(0));
  EXPECT_EQ(f.handshake.confirm(0, f.now), CloseEffects{});
  f.close();
  f.confirmCurrent();
  // Confirmed: a second confirmation and a late acknowledgement do nothing.
  EXPECT_FALSE(f.handshake.beginFlush(1));
  EXPECT_EQ(f.confirmCurrent(), CloseEffects{});
  EXPECT_EQ(f.handshake.flushFailed(1), CloseEffects{});
}

TEST(CloseHandshake, FailedCloseActionReopensThroughTheDialog) {
  Fixture f;
  f.close();
  f.confirmCurrent();
  // A failed close action reopens a Confirmed handshake as a CloseFailed dialog, keeping epoch and
  // reason.
  EXPECT_EQ(f.handshake.closeActionFailed(1), dialog(1, Reason::CloseWindow, CloseDialogMessage::CloseFailed));
  EXPECT_EQ(f.handshake.state(), State::FailureDialog);
  EXPECT_EQ(f.handshake.reason(), Reason::CloseWindow);
}

TEST(CloseHandshake, InstallRequests) {
  {
    SCOPED_TRACE("from idle: a new install handshake");
    Fixture f;
    // From Idle, installRequested announces a new epoch just like request does.
    EXPECT_EQ(f.handshake.installRequested(), announced(1));
    EXPECT_EQ(f.handshake.reason(), Reason::InstallUpdate);
  }
  {
    SCOPED_TRACE("from confirmed: a new install handshake");
    Fixture f;
    f.close();
    f.confirmCurrent();
    EXPECT_EQ(f.handshake.installRequested(), announced(2));
  }
  {
    SCOPED_TRACE("open window close becomes an install, nothing re-sent");
    Fixture f;
    f.close();
    // An open window close is relabelled as an install with nothing re-sent, whereas an open quit
    // keeps QuitApp.
    EXPECT_EQ(f.handshake.installRequested(), CloseEffects{});
    EXPECT_EQ(f.handshake.reason(), Reason::InstallUpdate);
    EXPECT_EQ(f.handshake.state(), State::BeforeCloseSent);
  }
  {
    SCOPED_TRACE("open quit stays a quit");
    Fixture f;
    f.close(Reason::QuitApp);
    EXPECT_EQ(f.handshake.installRequested(), CloseEffects{});
    EXPECT_EQ(f.handshake.reason(), Reason::QuitApp);
  }
  {
    SCOPED_TRACE("an abandoned install cancels the close");
    Fixture f;
    f.handshake.installRequested();
    f.confirmCurrent();
    // Abandoning a confirmed install reports a plain cancel and returns to Idle. A second call
    // finds no handshake and does nothing.
    EXPECT_EQ(f.handshake.installAbandoned(1), cancelled(1));
    EXPECT_EQ(f.handshake.state(), State::Idle);
    EXPECT_EQ(f.handshake.installAbandoned(1), CloseEffects{});
  }
}

TEST(CloseHandshake, WindowsShareOneEpochCounter) {
  std::uint64_t epochs = 0;
  CloseHandshake first(epochs), second(epochs);
  // Two handshakes on one counter draw epochs 1 and 2 in call order.
  EXPECT_EQ(first.request(Reason::CloseWindow, kStart).effects.beforeClose, 1u);
  EXPECT_EQ(second.request(Reason::CloseWindow, kStart).effects.beforeClose, 2u);
  // Each answers only its own epoch.
  EXPECT_FALSE(first.beginFlush(2));
  EXPECT_FALSE(second.beginFlush(1));
  EXPECT_TRUE(second.beginFlush(2));
}

TEST(CloseDialogTexts, QuitAndUpdateVariants) {
  // Title, button labels and body text depend on both reason and message. Here a CloseWindow flush
  // failure and an InstallUpdate no-answer each get their own set, compared exactly.
  const auto quit = closeDialogTexts(Reason::CloseWindow, CloseDialogMessage::FlushFailed);
  EXPECT_STREQ(quit.title, "退出前保存");
  EXPECT_STREQ(quit.goOn, "仍然退出");
  EXPECT_STREQ(quit.cancel, "取消退出");
  EXPECT_EQ(quit.text, "最近的修改尚未全部保存。请重试保存，或取消后处理保存问题。\n\n选择“仍然退出”可能丢失尚未保存的修改。");
  const auto update = closeDialogTexts(Reason::InstallUpdate, CloseDialogMessage::NoAnswer);
  EXPECT_STREQ(update.title, "安装更新前保存");
  EXPECT_STREQ(update.retry, "重试保存");
  EXPECT_STREQ(update.goOn, "跳过保存并安装");
  EXPECT_STREQ(update.cancel, "取消更新");
  EXPECT_EQ(update.text, "页面尚未响应保存请求，无法确认最近的修改已保存。\n\n选择“跳过保存并安装”可能丢失尚未保存的修改。");
}

}  // namespace
}  // namespace nodera
