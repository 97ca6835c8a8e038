#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace nodera {

/** The largest content the host saves or reads in one piece: 64 MiB. */
inline constexpr std::size_t kMaxFileBytes = 67'108'864;
/** The Base64 length of 64 MiB; longer text is refused before it is decoded. */
inline constexpr std::size_t kMaxFileBase64 = 89'478'488;

/** The refusal code of content over 64 MiB. */
inline constexpr const char* kExportTooLarge = "EXPORT_TOO_LARGE";
/** The refusal code of content that is not Base64. */
inline constexpr const char* kExportEncodingInvalid = "EXPORT_ENCODING_INVALID";

/** Whether Base64 text is too long to be decoded at all. */
bool saveTextTooLong(std::string_view bytesBase64);

/** A save's decoded content, or its refusal code. */
struct SaveContent {
  bool ok = false;
  std::string value;  // the bytes when ok, else the refusal code
};

/** Checks and decodes a save's Base64 content: length first, then the alphabet, then the decoded size. */
SaveContent readSaveContent(std::string_view bytesBase64);

}  // namespace nodera
