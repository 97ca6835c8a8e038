#include "core/launch_step.hpp"

#include <gtest/gtest.h>

namespace {

using nodera::HandOff;
using nodera::LaunchStep;
using nodera::ProfileLock;

struct StepCase {
  ProfileLock lock;
  HandOff handOff;
  bool patienceLeft;
  LaunchStep expected;
};

TEST(NextLaunchStep, ServesHandsOverWaitsOrFails) {
  const StepCase cases[] = {
      // Holding the lock means serving, whatever socket a crashed process left behind.
      {ProfileLock::Acquired, HandOff::NotListening, true, LaunchStep::Serve},
      {ProfileLock::Acquired, HandOff::NotListening, false, LaunchStep::Serve},
      // A lock that cannot be taken cannot keep a second process off the storage.
      {ProfileLock::Unavailable, HandOff::NotListening, true, LaunchStep::Fail},
      {ProfileLock::HeldByAnother, HandOff::Delivered, true, LaunchStep::Exit},
      {ProfileLock::HeldByAnother, HandOff::Delivered, false, LaunchStep::Exit},
      {ProfileLock::HeldByAnother, HandOff::Refused, true, LaunchStep::Fail},
      // The holder is starting or ending: wait while patience lasts.
      {ProfileLock::HeldByAnother, HandOff::NotListening, true, LaunchStep::Retry},
      {ProfileLock::HeldByAnother, HandOff::NotListening, false, LaunchStep::Fail},
      // It took the message: sending again could open a second window.
      {ProfileLock::HeldByAnother, HandOff::NoAnswer, true, LaunchStep::Fail},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nodera::nextLaunchStep(c.lock, c.handOff, c.patienceLeft), c.expected)
        << static_cast<int>(c.lock) << "/" << static_cast<int>(c.handOff) << "/" << c.patienceLeft;
  }
}

}  // namespace
