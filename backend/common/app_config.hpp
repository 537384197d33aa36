#pragma once

#include <string_view>

// Fixed at build time; nothing here is read from the environment.
namespace brivo::app {

inline constexpr std::string_view kProductName = "Brivo Rezevi";
inline constexpr std::string_view kVersion = "0.1.0";
// Names the settings folder and the application on the desktop.
inline constexpr std::string_view kIdentifier = "com.brivorezevi.BrivoRezevi";

}  // namespace brivo::app
