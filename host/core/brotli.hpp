#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace nodera {

std::string brotliCompress(std::string_view bytes);
// Nothing when the stream is corrupt or does not decode to exactly `expectedSize` bytes.
std::optional<std::string> brotliDecompress(std::string_view compressed, std::size_t expectedSize);

}  // namespace nodera
