#pragma once
#include "platform/platform.hpp"

namespace nodera {

/** The product's display name: the document windows' title. */
inline constexpr const char* kDisplayName = "青藤思维图";

inline constexpr int kMainWidth = 1280, kMainHeight = 800, kMainMinWidth = 720, kMainMinHeight = 480;

// Makes a window's frame follow the light or dark theme. No backdrop material exists on this
// platform, so document windows take the opaque theme colour; other windows only switch theme.
void applyChromeTheme(platform::Window& window, bool dark);

}  // namespace nodera
