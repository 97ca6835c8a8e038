/*
 * Reads the automation knob as the storage share; from_chars must consume the whole text, so "0.5"
 * is taken while "0.5x", "0", "" or values above 1 fall back.
 */
#include "core/storage_quota.hpp"

#include <charconv>
#include <cstring>

namespace nodera {

double originStorageRatio(bool automation, const char* knob) {
  if (!automation || !knob) return kOriginStorageRatio;
  const char* end = knob + std::strlen(knob);
  double value = 0;
  const auto [stop, error] = std::from_chars(knob, end, value);
  // The comparison also turns away NaN.
  if (error != std::errc() || stop != end || !(value > 0 && value <= 1)) return kOriginStorageRatio;
  return value;
}

}  // namespace nodera
