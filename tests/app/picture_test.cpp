// The picture's PNG encoder, read back by an independent decoder (stb_image).
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "app/picture.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Each picture goes through the encoder in memory, is decoded again as three channels, and must
// match the source byte for byte.
TEST(PictureFile, EncodesEveryPixelAsDecodersReadIt) {
  // Flat areas, edges and noise (wrapping differences in the row filter), at odd sizes.
  for (auto [w, h] : {std::pair{1, 1}, {37, 23}, {300, 2}}) {
    app::image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<std::size_t>(w * h * 3));
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
          seed = seed * 1664525u + 1013904223u;
          auto& p = img.pixels[static_cast<std::size_t>((y * w + x) * 3 + c)];
          // Columns below w / 2 are flat at 0, 40 and 80 for the three channels; the rest take the
          // top byte of the generator. At width 37 columns 0 to 17 are flat, while at width 1 the
          // only pixel is noise.
          p = x < w / 2 ? static_cast<std::uint8_t>(40 * c) : static_cast<std::uint8_t>(seed >> 24);
        }
    const std::string png = app::encode_png(img);
    int rw = 0, rh = 0, channels = 0;
    unsigned char* back = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                                static_cast<int>(png.size()), &rw, &rh, &channels, 3);
    ASSERT_NE(back, nullptr) << w << "x" << h << ": " << stbi_failure_reason();
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    // stb_image reports the channels stored in the file here, not the three asked for, so this
    // proves the PNG itself is RGB.
    EXPECT_EQ(channels, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), img.pixels.size()),
              std::string(reinterpret_cast<char*>(img.pixels.data()), img.pixels.size()))
        << w << "x" << h;
    stbi_image_free(back);
  }
  app::image none;
  EXPECT_THROW(app::encode_png(none), std::runtime_error);
  none.width = none.height = 2;  // no pixels behind the size
  EXPECT_THROW(app::encode_png(none), std::runtime_error);
}
