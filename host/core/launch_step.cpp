#include "core/launch_step.hpp"

namespace nodera {

LaunchStep nextLaunchStep(ProfileLock lock, HandOff handOff, bool patienceLeft) {
  switch (lock) {
    // The kernel drops a lock with its process, so holding it proves no other process serves the
    // profile, and any socket there is a dead one's.
    case ProfileLock::Acquired: return LaunchStep::Serve;
    // Without the lock nothing keeps a second process off the same storage.
    case ProfileLock::Unavailable: return LaunchStep::Fail;
    case ProfileLock::HeldByAnother: break;
  }
  switch (handOff) {
    case HandOff::Delivered: return LaunchStep::Exit;
    case HandOff::Refused: return LaunchStep::Fail;
    // The holder is starting (not listening yet) or ending (no longer listening): either it listens
    // soon or the lock comes free.
    case HandOff::NotListening: return patienceLeft ? LaunchStep::Retry : LaunchStep::Fail;
    // It may still open the window; sending again could open two.
    case HandOff::NoAnswer: return LaunchStep::Fail;
  }
  return LaunchStep::Fail;
}

}  // namespace nodera
