/*
 * Serves the embedded front end from the blob. A request path is normalized, then found by binary
 * search among the sorted entries. The matching Brotli slice is decompressed to its recorded size
 * and typed by the path's extension.
 */
#include "core/asset_table.hpp"

#include <algorithm>
#include <cstring>

#include "core/brotli.hpp"
#include "core/mime_types.hpp"

namespace nodera {

AssetTable::AssetTable(std::span<const EmbeddedAsset> entries, const unsigned char* blob) : entries_(entries), blob_(blob) {}

std::optional<std::string> AssetTable::normalizeRequestPath(std::string_view requestPath) {
  // Query and fragment never select a different file.
  requestPath = requestPath.substr(0, requestPath.find_first_of("?#"));
  std::string out;
  std::size_t start = 0;
  // `<=` lets the final segment after the last slash be handled. Trace for "/a//./b": empty
  // segments and "." are dropped, giving "a/b".
  while (start <= requestPath.size()) {
    auto end = requestPath.find('/', start);
    if (end == std::string_view::npos) end = requestPath.size();
    const auto segment = requestPath.substr(start, end - start);
    // Any ".." is refused outright rather than resolved, so "/a/../b" gives nothing.
    if (segment == "..") return std::nullopt;
    if (!segment.empty() && segment != ".") {
      if (segment.find('\\') != std::string_view::npos || segment.find('\0') != std::string_view::npos) return std::nullopt;
      if (!out.empty()) out.push_back('/');
      out.append(segment);
    }
    start = end + 1;
  }
  // A path with no segments, such as "/" or "", selects index.html.
  if (out.empty()) out = "index.html";
  return out;
}

std::optional<AssetResponse> AssetTable::find(std::string_view requestPath) const {
  const auto path = normalizeRequestPath(requestPath);
  if (!path) return std::nullopt;
  // lower_bound with strcmp depends on `entries_` being sorted by the same byte order. The exact
  // comparison that follows rejects the nearest entry when it is not the same path.
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), *path,
                                   [](const EmbeddedAsset& e, const std::string& p) { return std::strcmp(e.path, p.c_str()) < 0; });
  if (it == entries_.end() || *path != it->path) return std::nullopt;
  auto bytes = brotliDecompress(std::string_view(reinterpret_cast<const char*>(blob_) + it->offset, it->size), it->rawSize);
  // A corrupt or wrongly sized stream is answered the same way as a missing asset.
  if (!bytes) return std::nullopt;
  return AssetResponse{*path, std::move(*bytes), mimeTypeForPath(*path)};
}

}  // namespace nodera
