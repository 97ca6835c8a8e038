#pragma once
#include <string>
#include <string_view>

namespace nodera {

// The script installed into every application page before its own scripts: it defines the one
// frozen global `window.__NODERA_HOST__` {invoke, listen} and replaces alert and confirm with native
// dialogs. The per-run key stays inside its closure.
std::string bridgePageScript(std::string_view runKey);

// The script that delivers one host event to a page's listeners.
std::string eventDeliveryScript(std::string_view runKey, std::string_view event, std::string_view payloadJson);

}  // namespace nodera
