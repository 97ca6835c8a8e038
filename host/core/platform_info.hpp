#pragma once
#include <nlohmann/json.hpp>

namespace nodera {

// The record `platform_info` answers, keys in their documented order.
nlohmann::ordered_json platformInfo();

}  // namespace nodera
