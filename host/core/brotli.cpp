/*
 * Wraps the one-shot Brotli calls. Compression runs at maximum quality into a buffer sized for the
 * encoder's worst case, which is then trimmed. Decompression writes into a buffer of the expected
 * size and is accepted only when it fills that buffer exactly.
 */
#include "core/brotli.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>

namespace nodera {

std::string brotliCompress(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t outSize = out.size();
  const bool ok = BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                        reinterpret_cast<const std::uint8_t*>(bytes.data()), &outSize,
                                        reinterpret_cast<std::uint8_t*>(out.data()));
  // An encoder failure gives an empty string, not an error.
  if (!ok) return {};
  out.resize(outSize);
  return out;
}

std::optional<std::string> brotliDecompress(std::string_view compressed, std::size_t expectedSize) {
  std::string out(expectedSize, '\0');
  std::size_t outSize = expectedSize;
  const auto result = BrotliDecoderDecompress(compressed.size(), reinterpret_cast<const std::uint8_t*>(compressed.data()),
                                              &outSize, reinterpret_cast<std::uint8_t*>(out.data()));
  // Output longer than the buffer makes the decoder fail, and shorter output fails the size check,
  // so only an exact length passes.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || outSize != expectedSize) return std::nullopt;
  return out;
}

}  // namespace nodera
