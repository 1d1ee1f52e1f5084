#pragma once
// Assets named by level data: sound clips, textures and fonts. Shared and immutable once loaded.
#include <memory>
#include <string>

namespace engine {

struct audio_clip_asset {
  std::string name;
  float length = 0;  // seconds at pitch 1
};
using audio_clip = std::shared_ptr<const audio_clip_asset>;

struct texture_asset {
  std::string name;
  int width = 0, height = 0;
};
using texture = std::shared_ptr<const texture_asset>;

/// Layers as bits: bit n stands for layer n.
struct layer_mask {
  std::uint32_t value = 0;
  constexpr bool contains(int layer) const {
    return layer >= 0 && layer < 32 && (value >> layer) & 1u;
  }
  static constexpr layer_mask of(int layer) { return {1u << layer}; }
  static constexpr layer_mask all() { return {0xffffffffu}; }
  constexpr layer_mask operator~() const { return {~value}; }
  constexpr bool operator==(const layer_mask&) const = default;
};

}  // namespace engine
