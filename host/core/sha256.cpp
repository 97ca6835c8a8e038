/*
 * Computes SHA-256 digests and standard padded Base64 text with OpenSSL's one-shot calls.
 */
#include "core/sha256.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace nodera {

std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
  std::array<std::uint8_t, 32> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  return digest;
}

std::string base64Encode(std::string_view bytes) {
  // Four characters per started group of three bytes: 5 bytes give (5 + 2) / 3 = 2 groups, 8
  // characters; EVP_EncodeBlock returns the count it wrote, which the string is resized to.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace nodera
