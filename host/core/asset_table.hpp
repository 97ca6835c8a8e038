#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nodera {

// One file of the front end, stored Brotli-compressed at [offset, offset + size) of the blob.
struct EmbeddedAsset {
  const char* path;  // relative, forward slashes, no leading slash
  std::uint32_t offset;
  std::uint32_t size;
  std::uint32_t rawSize;
};

struct AssetResponse {
  std::string path;
  std::string bytes;
  std::string_view mimeType;
};

class AssetTable {
 public:
  // `entries` must be sorted by path (the packer writes them so).
  AssetTable(std::span<const EmbeddedAsset> entries, const unsigned char* blob);

  // Maps a request path ("/", "/index.html", "assets/x.js") to its decompressed asset. Paths that
  // climb out of the root or name no asset give nothing.
  std::optional<AssetResponse> find(std::string_view requestPath) const;

  static std::optional<std::string> normalizeRequestPath(std::string_view requestPath);

 private:
  std::span<const EmbeddedAsset> entries_;
  const unsigned char* blob_;
};

}  // namespace nodera
