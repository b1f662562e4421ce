/*
 * Checks copies between textures, render targets and the screen by exact pixel values. Most tests
 * fill a source whose colours spell out their own coordinates, blit it, and read the target back,
 * so a wrong pixel tells which texel was sampled instead. Read-back goes through the active render
 * texture, which is shared state; the fixture's Read() sets it and puts it back, so tests can also
 * check what the active target is.
 */
#include "GlTest.h"
#include "platform/graphics.h"

namespace {

using gl_testing::Near;
using gl_testing::Text;
using platform::Color;
using platform::Color32;
using platform::Graphics;
using platform::RenderTexture;
using platform::Texture2D;
using platform::Vector2;

class TextureOps : public gl_testing::GlWorld {
 protected:
  // Every pixel tells where it is: red is x, green is y, blue marks the texture.
  static Texture2D& Coded(int width, int height) {
    Texture2D& texture = Texture2D::Create(width, height);
    std::vector<Color32> pixels;
    for (int y = 0; y < height; ++y) {
      // A byte holds coordinates up to 255, so each texel stays unique as long as neither side is
      // longer than 256.
      for (int x = 0; x < width; ++x) pixels.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(y), 77, 255});
    }
    texture.SetPixels32(pixels);
    // With point filtering a blit returns one texel unchanged. Blending between neighbours would
    // break the exact comparisons.
    texture.filterMode = platform::FilterMode::Point;
    texture.Apply();
    return texture;
  }
  // The whole of a render texture, read the way read-back does it.
  static std::vector<Color32> Read(RenderTexture& target) {
    // ReadPixels takes its data from the active target, so the target is made active for the read
    // and the earlier one restored. Without that, checks of Active() after a Read() would see this
    // helper's change.
    RenderTexture* previous = RenderTexture::Active();
    RenderTexture::SetActive(&target);
    Texture2D& out = Texture2D::Create(target.Width(), target.Height());
    Graphics::ReadPixels(out, {0, 0, static_cast<float>(target.Width()), static_cast<float>(target.Height())});
    RenderTexture::SetActive(previous);
    std::vector<Color32> pixels = out.GetPixels32();
    // The colours are copied out first, because the temporary texture is destroyed here on every
    // call.
    platform::Destroy(out);
    return pixels;
  }
};

TEST_F(TextureOps, BlitSamplesAtScaledAndOffsetCoordinates) {
  struct Case {
    const char* name;
    int sourceWidth, sourceHeight;
    Vector2 scale, offset;
    int shiftX, shiftY;  // destination (x, y) shows source (x + shiftX, y + shiftY)
  };
  // The shift follows from offset times source size. For the first case the centre of column 0
  // samples at 0.5 / 100 * 0.5 + 0.25 = 0.2525, times 200 = 50.5, which is texel 50; column 99
  // reaches texel 149.
  const Case cases[] = {
      {"200 x 100: the middle half of the width", 200, 100, {0.5f, 1}, {0.25f, 0}, 50, 0},
      {"100 x 200: the middle half of the height", 100, 200, {1, 0.5f}, {0, 0.25f}, 0, 50},
      {"cropped to (100, 0, 100, 100): mirrored, the left half", 200, 100, {0.5f, 1}, {0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture2D& source = Coded(c.sourceWidth, c.sourceHeight);
    RenderTexture& target = RenderTexture::Create(100, 100);
    Graphics::Blit(&source, &target, c.scale, c.offset);
    const std::vector<Color32> pixels = Read(target);
    int wrong = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        const Color32 want{static_cast<uint8_t>(x + c.shiftX), static_cast<uint8_t>(y + c.shiftY), 77, 255};
        wrong += pixels[static_cast<size_t>(y * 100 + x)] == want ? 0 : 1;
      }
    }
    EXPECT_EQ(wrong, 0) << "first pixel " << Text(pixels[0]);
    platform::Destroy(source);
    platform::Destroy(target);
  }
}

TEST_F(TextureOps, MaterialPassWithAndWithoutASource) {
  Texture2D& image = Texture2D::Create(4, 4);
  image.SetPixels(std::vector<Color>(16, Color{1.0f, 0.5f, 0.25f, 1}));
  image.Apply();
  Texture2D& other = Texture2D::Create(4, 4);
  other.SetPixels(std::vector<Color>(16, Color{0.0f, 1.0f, 0.0f, 1}));
  other.Apply();
  Texture2D& mask = Texture2D::Create(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) mask.SetPixel(x, y, x < 2 ? Color::White() : Color::Black());
  }
  mask.filterMode = platform::FilterMode::Point;
  mask.Apply();
  platform::Material& masking = platform::Material::Create(platform::Shader::Find("Custom/AlphaMaskShader"));
  masking.SetTexture("_MainTex", &image);
  masking.SetTexture("_Mask", &mask);
  masking.SetColor("_BaseColor", Color{1, 1, 1, 1});

  RenderTexture& target = RenderTexture::Create(4, 4);
  RenderTexture* active = RenderTexture::Active();
  Graphics::Blit(nullptr, &target, masking);  // reads the "_MainTex" set above
  std::vector<Color32> pixels = Read(target);
  // A blit to an explicit target must leave the active render texture as it was.
  EXPECT_EQ(RenderTexture::Active(), active);
  EXPECT_TRUE(Near(pixels[0], {255, 128, 64, 255}, 1)) << Text(pixels[0]);
  EXPECT_EQ(pixels[0].a, 255);
  // Pixel 3 is x = 3 in row 0. The mask is white only for x below 2, so it falls in the cut half.
  EXPECT_EQ(pixels[3].a, 0) << "the mask cuts the right half";

  Graphics::Blit(&other, &target, masking);  // the source replaces "_MainTex"
  pixels = Read(target);
  // The blit leaves its source set in the material, so a later pass without a source would read
  // other and not image.
  EXPECT_EQ(masking.MainTexture(), &other);
  EXPECT_TRUE(Near(pixels[1], {0, 255, 0, 255}, 1)) << Text(pixels[1]);

  // An overlay half as opaque blends over the masked result by its alpha.
  Texture2D& overlay = Texture2D::Create(4, 4);
  overlay.SetPixels(std::vector<Color>(16, Color{0, 0, 1, 0.5f}));
  overlay.Apply();
  platform::Material& blend = platform::Material::Create(platform::Shader::Find("Particles/Alpha Blended"));
  Graphics::Blit(&overlay, &target, blend);
  pixels = Read(target);
  // Half of the blue over half of the green gives 0.5 * 255, about 128, in both channels.
  EXPECT_TRUE(Near(pixels[0], {0, 128, 128, 255}, 2)) << Text(pixels[0]);
  // The mask had cut only the alpha here and left the green in place, so green still comes out at
  // 128 although the pixel beneath was clear.
  EXPECT_TRUE(Near(pixels[3], {0, 128, 128, 128}, 2)) << Text(pixels[3]);  // over a clear pixel
  EXPECT_NEAR(pixels[3].a, 128, 2);
}

TEST_F(TextureOps, ReadPixelsTakesARectangleOfTheActiveTargetIntoTheTexture) {
  Texture2D& source = Coded(64, 32);
  RenderTexture& target = RenderTexture::Create(64, 32);
  Graphics::Blit(&source, &target);
  RenderTexture::SetActive(&target);
  Texture2D& out = Texture2D::Create(8, 8);
  // The 9s mark texels that the read must not touch.
  out.SetPixels32(std::vector<Color32>(64, Color32{9, 9, 9, 9}));
  // 10 wide at (20, 5), written at (2, 3): what falls outside the 8 x 8 texture is dropped.
  Graphics::ReadPixels(out, {20.7f, 5.2f, 10.9f, 4.0f}, 2, 3);
  EXPECT_EQ(RenderTexture::Active(), &target);
  // The rectangle's fractions are cut off: 20.7, 5.2 and 10.9 act as 20, 5 and 10. Source pixel
  // (20, 5) lands on (2, 3), so (7, 6) holds (25, 8). Only six of the ten columns fit, and the
  // four rows fill 3 to 6.
  EXPECT_EQ(out.GetPixels32()[3 * 8 + 2], (Color32{20, 5, 77, 255}));
  EXPECT_EQ(out.GetPixels32()[6 * 8 + 7], (Color32{25, 8, 77, 255}));
  EXPECT_EQ(out.GetPixels32()[7 * 8 + 7], (Color32{9, 9, 9, 9})) << "rows past the rectangle stay";
  EXPECT_EQ(out.GetPixels32()[3 * 8 + 1], (Color32{9, 9, 9, 9}));

  // Upload: the read-back texture, applied, draws what was read.
  out.Apply();
  RenderTexture& copy = RenderTexture::Create(8, 8);
  Graphics::Blit(&out, &copy);
  EXPECT_EQ(Read(copy)[3 * 8 + 2], (Color32{20, 5, 77, 255}));

  Texture2D& closed = Texture2D::Create(2, 2);
  // The second argument gives up the CPU copy, and ReadPixels needs one to write into, so it
  // throws.
  closed.Apply(false, true);
  EXPECT_THROW(Graphics::ReadPixels(closed, {0, 0, 2, 2}), std::logic_error);
}

TEST_F(TextureOps, ReleasedRenderTexturesComeBackOnUseAndScreenIsTheDefault) {
  RenderTexture& target = RenderTexture::GetTemporary(16, 16);
  Texture2D& source = Coded(16, 16);
  Graphics::Blit(&source, &target);
  RenderTexture::ReleaseTemporary(&target);
  EXPECT_FALSE(target.IsCreated());
  // The released target is used again through the same reference and gets its storage back. The
  // offset of 0.5 moves 16 texels by 8, so pixel 0 must show x = 8; the first blit's contents,
  // with x = 0 there, would fail.
  Graphics::Blit(&source, &target, {1, 1}, {0.5f, 0});
  EXPECT_TRUE(target.IsCreated());
  EXPECT_EQ(Read(target)[0], (Color32{8, 0, 77, 255}));

  platform::Screen::SetSize(16, 16);
  // A null target stands for the screen. It has the source's size, so pixel (3, 4) shows texel (3,
  // 4).
  Graphics::Blit(&source, nullptr);
  EXPECT_EQ(At(Screen(), 3, 4), (Color32{3, 4, 77, 255}));
}

TEST_F(TextureOps, TexturesMadeUnreadableStillDraw) {
  Texture2D& texture = Coded(4, 4);
  // Changed after Coded() has already applied the texture once, so the red texel can reach the
  // drawing only through the Apply below.
  texture.SetPixel(1, 2, Color::Red());
  texture.Apply(false, true);  // uploaded before the CPU copy goes
  ASSERT_FALSE(texture.IsReadable());
  RenderTexture& target = RenderTexture::Create(4, 4);
  Graphics::Blit(&texture, &target);
  const std::vector<Color32> pixels = Read(target);
  EXPECT_EQ(pixels[2 * 4 + 1], (Color32{255, 0, 0, 255}));
  EXPECT_EQ(pixels[3 * 4 + 3], (Color32{3, 3, 77, 255}));
}

}  // namespace
