#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace nodera {

/** Standard padded Base64 of the bytes. */
std::string encodeBase64(std::string_view bytes);

/** The bytes of standard padded Base64 text; none when the text is not exactly that. */
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace nodera
