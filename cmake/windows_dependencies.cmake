# What the Windows cross build needs beyond MinGW-w64: GoogleTest compiled from the sources
# Debian ships, and the header-only JSON and Boost libraries from the build machine. Only the headers
# a dependency needs are exposed: adding the build machine's /usr/include would put its
# C library in front of MinGW's.

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

set(brivo_host_headers ${CMAKE_BINARY_DIR}/host_headers)
file(MAKE_DIRECTORY ${brivo_host_headers})
file(CREATE_LINK /usr/include/nlohmann ${brivo_host_headers}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${brivo_host_headers})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
# Boost's headers (Beast and Asio for the browser host), alone in a folder of their own.
set(brivo_boost_headers ${CMAKE_BINARY_DIR}/boost_headers)
file(MAKE_DIRECTORY ${brivo_boost_headers})
file(CREATE_LINK /usr/include/boost ${brivo_boost_headers}/boost SYMBOLIC)
add_library(boost_headers INTERFACE)
target_include_directories(boost_headers SYSTEM INTERFACE ${brivo_boost_headers})
target_compile_definitions(boost_headers INTERFACE _WIN32_WINNT=0x0A00)

# Tests run under Wine in a prefix of their own, kept in the build folder.
set(BRIVO_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "The Wine prefix the Windows tests run in")
set(BRIVO_WINE_ENVIRONMENT "WINEPREFIX=${BRIVO_WINEPREFIX};WINEDEBUG=-all")
