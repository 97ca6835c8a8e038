#pragma once

namespace nodera {

/**
 * Share of the volume the application's origin may fill. The web view's own default is 1 GiB per
 * origin, which a library with pictures outgrows; the whole library lives in this one origin.
 */
inline constexpr double kOriginStorageRatio = 0.6;

/**
 * The origin's share for this run: the test knob's value when the host runs under automation and
 * the knob is a number in (0, 1]; otherwise the share above. Nothing outside automation can shrink it.
 */
double originStorageRatio(bool automation, const char* knob);

}  // namespace nodera
