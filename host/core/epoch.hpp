#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace nodera {

// Close-handshake epochs travel as decimal strings because JSON numbers lose precision above 2^53.
// Accepts an optional "+" and leading zeros; anything else (empty, signs, letters, zero, overflow)
// is no epoch at all.
std::optional<std::uint64_t> parseEpoch(std::string_view text);

}  // namespace nodera
