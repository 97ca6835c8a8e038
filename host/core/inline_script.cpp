/*
 * Finds the single inline script of an HTML page by scanning a lower-cased copy for "<script" tags
 * and skipping those with a src attribute. Lower-casing keeps every byte in place, so positions
 * found in the copy cut the text from the original and the hash matches its exact bytes. An
 * unterminated tag or a second inline script gives nothing.
 */
#include "core/inline_script.hpp"

#include <algorithm>
#include <cctype>

namespace nodera {
namespace {

std::string lowerCopy(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// "src" counts only after whitespace and before an "=", with optional spaces between; e.g.
// "data-src=" does not count.
bool hasSrcAttribute(std::string_view tag) {
  const auto lower = lowerCopy(tag);
  for (std::size_t pos = lower.find("src"); pos != std::string::npos; pos = lower.find("src", pos + 1)) {
    const bool startsWord = pos > 0 && std::isspace(static_cast<unsigned char>(lower[pos - 1]));
    std::size_t after = pos + 3;
    while (after < lower.size() && std::isspace(static_cast<unsigned char>(lower[after]))) ++after;
    if (startsWord && after < lower.size() && lower[after] == '=') return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> findInlineStartupScript(std::string_view html) {
  const auto lower = lowerCopy(html);
  std::optional<std::string> found;
  for (std::size_t pos = lower.find("<script"); pos != std::string::npos; pos = lower.find("<script", pos + 1)) {
    const auto tagEnd = lower.find('>', pos);
    if (tagEnd == std::string::npos) return std::nullopt;
    const auto close = lower.find("</script", tagEnd);
    if (close == std::string::npos) return std::nullopt;
    if (!hasSrcAttribute(html.substr(pos, tagEnd - pos))) {
      if (found) return std::nullopt;
      found = std::string(html.substr(tagEnd + 1, close - tagEnd - 1));
    }
    // The search goes on past the closing tag, so "<script" inside a script's text is not taken as
    // a new tag.
    pos = close;
  }
  return found;
}

}  // namespace nodera
