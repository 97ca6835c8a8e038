// Unguessable tokens: the per-run bridge key and the import dialog's file handles.
#include "core/random_hex.hpp"

#include <openssl/rand.h>

#include <vector>

namespace nodera {

std::optional<std::string> randomHex(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(count * 2);
  for (unsigned char b : bytes) {
    hex.push_back(kHex[b >> 4]);
    hex.push_back(kHex[b & 0xF]);
  }
  return hex;
}

}  // namespace nodera
