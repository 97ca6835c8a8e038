// Standard Base64 with padding, the form byte payloads take across the bridge.
#include "core/base64.hpp"

#include <array>

namespace nodera {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte maps to -1 except the 64 alphabet characters, so '=' and any stray byte decode as
// invalid unless handled as padding.
constexpr std::array<int, 256> kValues = [] {
  std::array<int, 256> values{};
  values.fill(-1);
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
  return values;
}();

}  // namespace

std::string encodeBase64(std::string_view bytes) {
  std::string out;
  // Four output characters per started group of three bytes. For example, 5 bytes gives (5+2)/3*4
  // = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes are packed into 24 bits and then read out as four 6-bit alphabet indices.
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  // One leftover byte gives two characters plus "==", two give three plus "=". For example, "M"
  // (0x4D) gives indices 19 and 16, which is "TQ==".
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::optional<std::string> decodeBase64(std::string_view text) {
  // Only whole groups of four are accepted; empty text decodes to empty bytes.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const int a = kValues[static_cast<unsigned char>(text[i])];
    const int b = kValues[static_cast<unsigned char>(text[i + 1])];
    // Padding is recognised only in the last group; an '=' anywhere else looks up -1 and fails the
    // decode.
    const bool pad2 = last && text[i + 2] == '=' && text[i + 3] == '=';
    const bool pad1 = last && !pad2 && text[i + 3] == '=';
    const int c = pad2 ? 0 : kValues[static_cast<unsigned char>(text[i + 2])];
    const int d = pad1 || pad2 ? 0 : kValues[static_cast<unsigned char>(text[i + 3])];
    if (a < 0 || b < 0 || c < 0 || d < 0) return std::nullopt;
    const unsigned v = (static_cast<unsigned>(a) << 18) | (static_cast<unsigned>(b) << 12) | (static_cast<unsigned>(c) << 6) | static_cast<unsigned>(d);
    // A group yields one byte with "==", two with a single "=", and three otherwise.
    out.push_back(static_cast<char>(v >> 16));
    if (!pad2) out.push_back(static_cast<char>((v >> 8) & 0xFF));
    if (!pad1 && !pad2) out.push_back(static_cast<char>(v & 0xFF));
  }
  return out;
}

}  // namespace nodera
