#pragma once
#include <functional>
#include <string>

#include "platform/platform.hpp"

namespace nodera {

using AssetServer = std::function<void(const std::string& target, std::function<void(platform::ServedAsset)> respond)>;

// Serves the front end compiled into the executable under the production content security policy.
AssetServer embeddedAssetServer();

#ifdef NODERA_DEV_SERVER
// Development builds only: forwards every request to the Vite dev server on 127.0.0.1:5173 and
// answers under the development policy, keeping the application origin.
AssetServer devServerProxy();
#endif

}  // namespace nodera
