/*
 * Maps a path to a MIME type by its last extension, compared against a fixed table without regard
 * to ASCII letter case; anything unmatched is served as a generic byte stream.
 */
#include "core/mime_types.hpp"

#include <array>
#include <utility>

namespace nodera {

std::string_view mimeTypeForPath(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".gz", "application/gzip"},
      {".txt", "text/plain; charset=utf-8"},
      {".map", "application/json"},
      {".xml", "application/xml"},
      {".pdf", "application/pdf"},
  }};
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  // The dot counts only after the last slash, so "assets.v2/app" has no extension and "a.tar.gz"
  // looks up ".gz".
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const auto ext = path.substr(dot);
    for (const auto& [known, type] : kTypes) {
      // Sizes must match first, so ".js" is never taken as a prefix of ".json"; each character of
      // the path's extension is lowered before it is compared with the lower-case table key.
      if (ext.size() == known.size()) {
        bool same = true;
        for (std::size_t i = 0; i < ext.size() && same; ++i) {
          const char c = (ext[i] >= 'A' && ext[i] <= 'Z') ? static_cast<char>(ext[i] - 'A' + 'a') : ext[i];
          same = c == known[i];
        }
        if (same) return type;
      }
    }
  }
  return "application/octet-stream";
}

}  // namespace nodera
