/*
 * Parses a close-handshake epoch from decimal text, accepting only positive values that fit in 64
 * bits.
 */
#include "core/epoch.hpp"

#include <limits>

namespace nodera {

std::optional<std::uint64_t> parseEpoch(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // value * 10 + digit fits exactly when value <= (max - digit) / 10, so overflow is caught
    // before it happens.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // 0 is rejected: a handshake's epoch is 0 before its first announcement.
  if (value == 0) return std::nullopt;
  return value;
}

}  // namespace nodera
