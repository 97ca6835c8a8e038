/*
 * Declares the SHA-256 digest and the Base64 encoding built on OpenSSL.
 */
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nodera {

std::array<std::uint8_t, 32> sha256(std::string_view bytes);
std::string base64Encode(std::string_view bytes);

}  // namespace nodera
