#pragma once

#include <string_view>

#include "common/app_version.hpp"

// Fixed at build time; nothing here is read from the environment.
namespace brivo::app {

inline constexpr std::string_view kProductName = kProductNameText;
inline constexpr std::string_view kVersion = kVersionText;
// Names the settings folder and the application on the desktop.
inline constexpr std::string_view kIdentifier = kIdentifierText;

}  // namespace brivo::app
