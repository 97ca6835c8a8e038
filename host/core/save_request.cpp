// The content of a save request: checked for size before and after decoding, so that nothing over
// the limit is ever decoded or shown a dialog for.
#include "core/save_request.hpp"

#include "core/base64.hpp"

namespace nodera {

bool saveTextTooLong(std::string_view bytesBase64) {
  return bytesBase64.size() > kMaxFileBase64;
}

SaveContent readSaveContent(std::string_view bytesBase64) {
  if (saveTextTooLong(bytesBase64)) return {false, kExportTooLarge};
  auto bytes = decodeBase64(bytesBase64);
  if (!bytes) return {false, kExportEncodingInvalid};
  if (bytes->size() > kMaxFileBytes) return {false, kExportTooLarge};
  return {true, std::move(*bytes)};
}

}  // namespace nodera
