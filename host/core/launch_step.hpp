#pragma once

namespace nodera {

/** What trying the profile's lock found. */
enum class ProfileLock {
  Acquired,        // this process now holds it
  HeldByAnother,   // a running process serves the profile
  Unavailable,     // the lock file cannot be opened or locked at all
};

/** What handing the launch to the process that holds the lock came to. */
enum class HandOff {
  Delivered,     // it opened a window for the launch
  Refused,       // it answered that it could not
  NotListening,  // nobody took the message: no socket yet, a socket left by a crash, or a process on its way out
  NoAnswer,      // it took the message and did not answer in time
};

/** The next step of a launch. */
enum class LaunchStep {
  Serve,  // serve the profile: replace whatever socket a crashed process left and listen on a new one
  Exit,   // the running process has the launch: end with success
  Retry,  // wait a moment, then try the lock again
  Fail,   // end with an error
};

/**
 * Decides a launch from one attempt: `handOff` only counts when another process holds the lock,
 * and `patienceLeft` tells whether the launch may still wait for that process to listen or to end.
 */
LaunchStep nextLaunchStep(ProfileLock lock, HandOff handOff, bool patienceLeft);

}  // namespace nodera
