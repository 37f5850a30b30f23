// The string table's own hash: eight bytes per step where FNV-1a takes one, so that finding a
// text already interned costs little even for long texts. Records compute their FNV-1a hash
// only when it is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace Vorn::detail {

inline uint64_t LoadWord(const char* bytes) noexcept {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline uint32_t LoadHalfWord(const char* bytes) noexcept {
  uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Words are folded in by multiplication, texts shorter than a word from their outer bytes
// (overlapping loads cover every byte), and the result goes through a full avalanche, since the
// table takes its low bits.
inline uint32_t TextHash(std::string_view text) noexcept {
  constexpr uint64_t kSeed = 0x9E3779B97F4A7C15ull;
  constexpr uint64_t kStep = 0xC2B2AE3D27D4EB4Full;
  const char* bytes = text.data();
  const size_t length = text.size();
  uint64_t hash = kSeed ^ (length * kStep);
  if (length >= 8) {
    const char* last = bytes + length - 8;
    for (; bytes < last; bytes += 8) {
      hash = (hash ^ LoadWord(bytes)) * kStep;
      hash ^= hash >> 31;
    }
    hash = (hash ^ LoadWord(last)) * kStep;
  } else if (length >= 4) {
    hash ^= static_cast<uint64_t>(LoadHalfWord(bytes)) << 32 | LoadHalfWord(bytes + length - 4);
    hash *= kStep;
  } else if (length > 0) {
    hash ^= static_cast<uint64_t>(static_cast<unsigned char>(bytes[0])) << 16 |
            static_cast<uint64_t>(static_cast<unsigned char>(bytes[length / 2])) << 8 |
            static_cast<unsigned char>(bytes[length - 1]);
    hash *= kStep;
  }
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53ull;
  hash ^= hash >> 33;
  return static_cast<uint32_t>(hash);
}

// Equal bytes; texts up to 16 bytes (most names and many values) are compared in two overlapping
// loads per side rather than through a call.
inline bool SameBytes(const char* a, const char* b, size_t length) noexcept {
  if (length >= 8) {
    if (length > 16) return std::memcmp(a, b, length) == 0;
    return ((LoadWord(a) ^ LoadWord(b)) | (LoadWord(a + length - 8) ^ LoadWord(b + length - 8))) ==
           0;
  }
  if (length >= 4) {
    return ((LoadHalfWord(a) ^ LoadHalfWord(b)) |
            (LoadHalfWord(a + length - 4) ^ LoadHalfWord(b + length - 4))) == 0;
  }
  for (size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace Vorn::detail
