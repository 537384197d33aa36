#pragma once

#include <cstdint>
#include <string_view>

namespace brivo {

// The 64-bit FNV-1a hash of the bytes. Its values are written to disk (view-memory file
// names, version stamps), so it must never change.
inline std::uint64_t fnv1a_64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

}  // namespace brivo
