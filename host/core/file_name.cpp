// File names proposed to the user or handed to the page, made safe on every file system the
// application runs on (the strictest rules, those of Windows, apply everywhere).
#include "core/file_name.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace nodera {
namespace {

// The characters Windows forbids in file names; control characters are caught separately.
constexpr std::string_view kForbidden = "\"*/:<>?\\|";
constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};

// Expects an upper-cased stem; COM and LPT match only with one digit 1 to 9, so "COM0" and "COM10"
// pass.
bool reservedDevice(const std::string& stem) {
  if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end()) return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4;
    // a stray continuation byte or F8 to FF gives 0 and fails.
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The mask keeps the lead byte's payload bits, e.g. 0x7F >> 2 = 0x1F for a two-byte sequence.
    std::uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not valid UTF-8.
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // E.g. C0 80 decodes to 0, below the two-byte minimum 0x80, so it is rejected as overlong.
    if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

std::string asciiLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

// Non-letters are copied unchanged; e.g. "md" becomes "*.[Mm][Dd]", upper case first in each
// bracket.
std::string anyCasePattern(const std::string& extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    if (lower >= 'a' && lower <= 'z') {
      pattern += '[';
      pattern += static_cast<char>(lower - 32);
      pattern += lower;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

// "a.b.c" gives "c", a trailing dot gives empty, and ".bashrc" gives "bashrc".
std::string fileExtension(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string sanitizeFileName(const std::string& input) {
  std::string name = input;
  // Both separators are cut on every platform, so only the last component of either path style is
  // kept.
  const auto separator = name.find_last_of("/\\");
  if (separator != std::string::npos) {
    name = name.substr(separator + 1);
    // Only a name cut from a path is checked; invalid UTF-8 there empties it, which leads to the
    // fallback name.
    if (!isValidUtf8(name)) name.clear();
  }
  std::string out;
  out.reserve(name.size());
  // Characters are walked as UTF-8 where the text is valid; U+0080 to U+009F are two bytes C2 80..C2 9F.
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // Each control byte, DEL or forbidden character becomes one "_".
    if (c < 0x20 || c == 0x7F || kForbidden.find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back('_');
    } else if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 && static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
      out.push_back('_');
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  // A name made only of dots and spaces, e.g. " . ", gets the fallback name.
  const auto first = out.find_first_not_of(". ");
  if (first == std::string::npos) return kFallbackFileName;
  out = out.substr(first, out.find_last_not_of(". ") - first + 1);
  if (out.empty() || out == "." || out == "..") return kFallbackFileName;
  // The stem is the text before the first dot, upper-cased only for the device test; e.g.
  // "con.txt" gives stem "CON" and returns "_con.txt".
  std::string stem = out.substr(0, out.find('.'));
  std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
  if (reservedDevice(stem)) out.insert(out.begin(), '_');
  return out;
}

}  // namespace nodera
