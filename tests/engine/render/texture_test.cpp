/*
 * Checks how textures keep their pixels on the CPU side and how render textures get, share and
 * give back their storage. The texture cases write through one accessor and read through another,
 * so the float colours and the stored bytes are checked against each other. The render texture
 * cases work on state shared by the whole process, the active target and the pool of temporaries,
 * so they end with the screen active and the temporaries handed back.
 */
#include <gtest/gtest.h>

#include "engine/math/math_test_support.h"
#include "platform/render.h"

namespace {

using namespace platform;

TEST(Textures, PixelsAreStoredRowByRowFromTheBottomAsEightBitChannels) {
  Texture2D& texture = Texture2D::Create(3, 2);
  EXPECT_EQ(texture.Width(), 3);
  EXPECT_EQ(texture.Height(), 2);
  EXPECT_EQ(texture.Format(), TextureFormat::RGBA32);
  EXPECT_TRUE(texture.IsReadable());
  EXPECT_NEAR_MATH(texture.GetPixel(2, 1), Color(0, 0, 0, 0)) << "a new texture is transparent black";

  texture.SetPixel(2, 1, {1, 0.5f, 0.25f, 1});
  // Row 1, column 2 of a texture 3 wide sits at index 1 * 3 + 2 = 5. Channels round to the nearest
  // byte: 0.5 * 255 = 127.5 is stored as 128, and 0.25 * 255 = 63.75 as 64.
  EXPECT_EQ(texture.GetPixels32()[1 * 3 + 2], (Color32{255, 128, 64, 255}));
  // A read returns the stored byte over 255, so 0.5 comes back as about 0.50196. Comparing with
  // the written value would fail at this tolerance.
  EXPECT_NEAR_MATH_TOL(texture.GetPixel(2, 1), Color(1, 128 / 255.0f, 64 / 255.0f, 1), 1e-6f);
  // Out-of-range channels clamp.
  texture.SetPixel(0, 0, {2, -1, 0.5f, 1});
  EXPECT_EQ(texture.GetPixels32()[0], (Color32{255, 0, 128, 255}));

  std::vector<Color> colors(6, Color::Blue());
  // Index 4 is 1 * 3 + 1, so this is the pixel at column 1 of row 1.
  colors[4] = Color::Red();
  texture.SetPixels(colors);
  EXPECT_NEAR_MATH(texture.GetPixel(1, 1), Color::Red());
  EXPECT_EQ(texture.GetPixels().size(), 6u);
  // Five colours do not match the six pixels, so the call throws. Coordinates do not wrap or
  // clamp: column 3 is one past the last, and row -1 is refused too.
  EXPECT_THROW(texture.SetPixels(std::vector<Color>(5)), std::invalid_argument);
  EXPECT_THROW(texture.GetPixel(3, 0), std::out_of_range);
  EXPECT_THROW(texture.SetPixel(0, -1, Color::Red()), std::out_of_range);
}

TEST(Textures, FormatsKeepOnlyTheirChannels) {
  struct Case {
    TextureFormat format;
    // What reads back after the write: 0.2, 0.4, 0.6 and 0.8 times 255 give 51, 102, 153 and 204.
    // A channel the format lacks reads as a constant: 255 for alpha, 255 for the colour of Alpha8,
    // and 0 for green and blue of R8.
    Color32 stored;
  };
  const Color written{0.2f, 0.4f, 0.6f, 0.8f};
  for (const Case& c : {Case{TextureFormat::RGBA32, {51, 102, 153, 204}}, Case{TextureFormat::ARGB32, {51, 102, 153, 204}},
                        Case{TextureFormat::RGB24, {51, 102, 153, 255}}, Case{TextureFormat::Alpha8, {255, 255, 255, 204}},
                        Case{TextureFormat::R8, {51, 0, 0, 255}}}) {
    Texture2D& texture = Texture2D::Create(1, 1, c.format);
    texture.SetPixel(0, 0, written);
    EXPECT_EQ(texture.GetPixels32()[0], c.stored) << EnumName(c.format);
    // A second texture, so that the result of the bulk write cannot come from the single-pixel
    // write before it.
    Texture2D& whole = Texture2D::Create(1, 1, c.format);
    whole.SetPixels32({Color32::FromColor(written)});
    EXPECT_EQ(whole.GetPixels32()[0], c.stored) << EnumName(c.format) << ", every pixel at once";
  }
}

TEST(Textures, ApplyCanDropTheCpuCopy) {
  Texture2D& texture = Texture2D::Create(2, 2);
  const uint64_t before = texture.Version();
  texture.Apply();
  EXPECT_GT(texture.Version(), before) << "the device copy must follow";
  EXPECT_TRUE(texture.IsReadable());
  // The second argument gives up the CPU pixels. Reads throw from here on, until Reinitialize
  // allocates new ones.
  texture.Apply(false, true);
  EXPECT_FALSE(texture.IsReadable());
  EXPECT_THROW(texture.GetPixel(0, 0), std::logic_error);
  EXPECT_THROW(texture.GetPixels32(), std::logic_error);
  EXPECT_EQ(texture.Width(), 2) << "the size stays";
  texture.Reinitialize(4, 1, TextureFormat::RGB24);
  EXPECT_TRUE(texture.IsReadable());
  EXPECT_EQ(texture.GetPixels32().size(), 4u);
}

TEST(RenderTextures, TheActiveTargetIsOneRenderTextureOrTheScreen) {
  RenderTexture& target = RenderTexture::Create(256, 128, 24);
  EXPECT_EQ(target.Depth(), 24);
  EXPECT_FALSE(target.IsCreated());
  RenderTexture::SetActive(&target);
  EXPECT_EQ(RenderTexture::Active(), &target);
  EXPECT_TRUE(target.IsCreated()) << "a target gets its storage when it is used";
  target.Release();
  EXPECT_FALSE(target.IsCreated());
  Destroy(target);
  EXPECT_EQ(RenderTexture::Active(), nullptr) << "a destroyed target leaves the screen active";
  // Expectations do not stop a test, so this runs even if the one above fails, and later tests do
  // not inherit a destroyed target.
  RenderTexture::SetActive(nullptr);
}

TEST(RenderTextures, TemporariesAreReusedOnceReleased) {
  // Earlier tests in the process may have left entries in the pool, so the count is compared with
  // this start value.
  const int poolBefore = RenderTexture::TemporaryCount();
  RenderTexture& first = RenderTexture::GetTemporary(64, 32);
  EXPECT_EQ(first.Width(), 64);
  EXPECT_EQ(first.Height(), 32);
  EXPECT_EQ(first.Depth(), 0);
  EXPECT_EQ(first.Format(), RenderTextureFormat::ARGB32);
  EXPECT_TRUE(first.IsCreated());
  RenderTexture& second = RenderTexture::GetTemporary(64, 32);
  EXPECT_NE(&first, &second) << "one in use is not handed out twice";
  RenderTexture& otherSize = RenderTexture::GetTemporary(32, 32);
  EXPECT_NE(&otherSize, &first);

  // Made active first, to show that releasing a temporary also takes it off as the active target.
  RenderTexture::SetActive(&first);
  RenderTexture::ReleaseTemporary(&first);
  EXPECT_FALSE(first.IsCreated()) << "releasing frees the storage";
  EXPECT_EQ(RenderTexture::Active(), nullptr);
  // This takes the first temporary into use again, which is why the loop below releases it a
  // second time.
  EXPECT_EQ(&RenderTexture::GetTemporary(64, 32), &first);

  for (RenderTexture* t : {&first, &second, &otherSize}) RenderTexture::ReleaseTemporary(t);
  EXPECT_EQ(RenderTexture::TemporariesInUse(), 0);
  // Four requests were made but one was met by reuse, so the pool grows by three at most.
  EXPECT_LE(RenderTexture::TemporaryCount(), poolBefore + 3);
  RenderTexture& mine = RenderTexture::Create(8, 8);
  RenderTexture::ReleaseTemporary(&mine);
  EXPECT_FALSE(mine.IsDestroyed()) << "a render texture that is not a temporary is left alone";
}

}  // namespace
