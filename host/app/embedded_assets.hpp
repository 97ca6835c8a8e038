#pragma once
#include <string_view>

#include "core/asset_table.hpp"

namespace nodera {

// The front end compiled into this executable (generated at build time by asset_packer).
const AssetTable& embeddedAssets();
// The content security policy source admitting the page's inline start-up script.
std::string_view startupScriptHash();

}  // namespace nodera
