#pragma once
#include <string>
#include <string_view>

namespace nodera {

/** The name used when nothing of a proposed file name is left. */
inline constexpr const char* kFallbackFileName = "export.nodera";

/**
 * A file name safe to propose in a save dialog or hand to the page: the last path component,
 * control and reserved characters replaced by "_", leading and trailing dots and spaces removed,
 * reserved device names prefixed with "_". The length is not limited.
 */
std::string sanitizeFileName(const std::string& name);

/** The text after the last "." of a name, or empty when there is none. */
std::string fileExtension(const std::string& name);

/** Whether the bytes are well-formed UTF-8. */
bool isValidUtf8(std::string_view text);

/** A glob pattern matching "*.<extension>" in any letter case ("*.[mM][dD]"): file dialogs match case exactly. */
std::string anyCasePattern(const std::string& extension);

/** ASCII lower case. */
std::string asciiLower(std::string text);

}  // namespace nodera
