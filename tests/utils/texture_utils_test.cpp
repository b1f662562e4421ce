/*
 * Checks texture resizing, masking and read-back on a GL device, the release of intermediate
 * objects on a null one, and PNG saving and loading in a temporary folder. Sources are filled with
 * pixels whose values can be computed again, so results are compared with a formula or with the
 * source, not with a stored picture. The device tests keep a small render texture active and
 * expect it to be active again after a call. Many tests clear the shared captured log before a
 * call and then compare its lines exactly, so the wording and order of messages matter. The last
 * test derives the persistent data folder from environment variables.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/DataObjects.h"
#include "engine/device/ProfileDeviceBackend.h"
#include "engine/gl/GlTest.h"
#include "platform/application.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "support/TestWorld.h"
#include "utils/RenderTextureExtensions.h"
#include "utils/TextureUtils.h"

namespace {

namespace fs = std::filesystem;
using Duoscope::RenderTextureExtensions;
using Duoscope::TextureUtils;
using gl_testing::Near;
using gl_testing::Text;
using platform::Color;
using platform::Color32;
using platform::Rect;
using platform::RenderTexture;
using platform::Texture2D;
using Lines = std::vector<std::string>;

// Every pixel tells where it came from: red is x, green is y.
Color32 CodeOf(int x, int y) { return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 77, 255}; }

// Codes are 8 bits, so they stay unique up to 256 pixels a side. Point filtering makes a sample
// return one source code instead of a mix of neighbours, which the exact comparisons rely on.
Texture2D& Coded(int width, int height) {
  Texture2D& texture = Texture2D::Create(width, height);
  std::vector<Color32> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(CodeOf(x, y));
  }
  texture.SetPixels32(pixels);
  texture.filterMode = platform::FilterMode::Point;
  texture.Apply();
  return texture;
}

Color32 PixelOf(const Texture2D& texture, int x, int y) {
  return texture.GetPixels32()[static_cast<size_t>(y) * static_cast<size_t>(texture.Width()) + static_cast<size_t>(x)];
}

// Mismatching pixels of a region whose expected colour a function gives.
template <class Want>
int CountWrong(const Texture2D& texture, int fromX, int toX, int height, Want want) {
  // Counts instead of asserting per pixel, so a wrong picture gives one failure and not thousands.
  // The right edge toX is excluded, and rows start at 0; fromX lets a caller leave out columns
  // that have no defined source.
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = fromX; x < toX; ++x) wrong += PixelOf(texture, x, y) == want(x, y) ? 0 : 1;
  }
  return wrong;
}

void ExpectMadeByReadBack(const Texture2D& texture, int width, int height) {
  EXPECT_EQ(texture.Width(), width);
  EXPECT_EQ(texture.Height(), height);
  EXPECT_EQ(texture.Format(), platform::TextureFormat::ARGB32);
  EXPECT_FALSE(texture.MipChain());
  EXPECT_TRUE(texture.IsReadable());
}

// >>GPU operations

// Something other than the screen is active, so a restore to the screen would show.
template <class DeviceWorld>
class TextureUtilsOn : public DeviceWorld {
 protected:
  // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
  // asked for here before a render texture is created. The this-> is needed because the base class
  // depends on the template parameter.
  void SetUp() override {
    DeviceWorld::SetUp();
    if (this->IsSkipped() || this->HasFatalFailure()) return;
    previous = &RenderTexture::Create(8, 8);
    RenderTexture::SetActive(previous);
  }
  void TearDown() override {
    DeviceWorld::TearDown();
    platform::Destroy(previous);
  }

  RenderTexture* previous = nullptr;
};

// For the pixels the operations make.
using TextureUtilsGpu = TextureUtilsOn<gl_testing::GlWorld>;
// For what they make and release beside the pixels: no GPU needed.
using TextureUtilsNull = TextureUtilsOn<gl_testing::NullWorld>;

TEST_F(TextureUtilsGpu, ResizeScalesAndPlacesTheSourceRectangle) {
  struct Case {
    const char* name;
    int texWidth, texHeight;
    std::optional<Rect> sourceRect;  // none: the three-argument form
    int destWidth, destHeight;
    const char* inputs;  // the first log line after its "GetResized: \n"
    float scaleX, scaleY, offsetX, offsetY;
    const char* scaleLine;
  };
  // The scale is the part of the source shown, in texture coordinates. For 200 x 100 into a
  // square, the full height of 100 needs 100 of 200 columns: scale 0.5, and the offset (1 - 0.5) /
  // 2 = 0.25 centres it. In the last row a destination twice as wide as high needs 200 columns of
  // a source 100 wide: scale 2 and offset (1 - 2) / 2 = -0.5, which reaches past both edges.
  const Case cases[] = {
      {"200 x 100: the middle half of the width", 200, 100, std::nullopt, 100, 100,
       "tex.width=200, tex.height=100\nsourceRect x=0, y=0, w=200, h=100\ndestSize w=100, h=100", 0.5f, 1, 0.25f, 0,
       "scale.x=0.5, scale.y=1\noffset.x=0.25, offset.y=0"},
      {"100 x 200: the middle half of the height", 100, 200, std::nullopt, 100, 100,
       "tex.width=100, tex.height=200\nsourceRect x=0, y=0, w=100, h=200\ndestSize w=100, h=100", 1, 0.5f, 0, 0.25f,
       "scale.x=1, scale.y=0.5\noffset.x=0, offset.y=0.25"},
      {"the right half asked for: the region mirrored about the centre, the left half", 200, 100,
       Rect{100, 0, 100, 100}, 100, 100,
       "tex.width=200, tex.height=100\nsourceRect x=100, y=0, w=100, h=100\ndestSize w=100, h=100", 0.5f, 1, 0, 0,
       "scale.x=0.5, scale.y=1\noffset.x=0, offset.y=0"},
      // The tall branch would give scale (1, 0.5) here.
      {"a square rectangle takes the wide branch", 100, 100, Rect{0, 0, 100, 100}, 200, 100,
       "tex.width=100, tex.height=100\nsourceRect x=0, y=0, w=100, h=100\ndestSize w=200, h=100", 2, 1, -0.5f, 0,
       "scale.x=2, scale.y=1\noffset.x=-0.5, offset.y=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    Texture2D& source = Coded(c.texWidth, c.texHeight);
    Texture2D* result = c.sourceRect ? TextureUtils::GetResized(&source, c.destWidth, c.destHeight, *c.sourceRect)
                                     : TextureUtils::GetResized(&source, c.destWidth, c.destHeight);
    ASSERT_NE(result, nullptr);
    ExpectMadeByReadBack(*result, c.destWidth, c.destHeight);
    EXPECT_EQ(log.Lines(),
              (Lines{std::string("GetResized: \n") + c.inputs, std::string("GetResized: ") + c.scaleLine}));
    EXPECT_EQ(RenderTexture::Active(), previous);

    // Each destination pixel centre maps through scale and offset to a source
    // pixel, wrapping as the source's repeat mode does.
    const auto want = [&](int x, int y) {
      // For the first row x = 0 gives u = 0.5 / 100 * 0.5 + 0.25 = 0.2525, and 0.2525 * 200 = 50.5
      // falls in pixel 50. For the last row x = 0 gives u = -0.495, so pixel -50 of 100. The
      // remainder of a negative number is negative in C++, so size is added before the second
      // remainder: -50 becomes 50.
      const auto sourceOf = [](int at, int dest, float scale, float offset, int size) {
        const float u = (static_cast<float>(at) + 0.5f) / static_cast<float>(dest) * scale + offset;
        const int pixel = static_cast<int>(std::floor(u * static_cast<float>(size)));
        return ((pixel % size) + size) % size;
      };
      return CodeOf(sourceOf(x, c.destWidth, c.scaleX, c.offsetX, c.texWidth),
                    sourceOf(y, c.destHeight, c.scaleY, c.offsetY, c.texHeight));
    };
    EXPECT_EQ(CountWrong(*result, 0, c.destWidth, c.destHeight, want), 0)
        << "first pixel " << Text(PixelOf(*result, 0, 0));
    platform::Destroy(source);
    platform::Destroy(result);
  }
}

TEST_F(TextureUtilsGpu, ReadBackWidensARectanglePastAnEdgeToTheWholeSide) {
  Texture2D& source = Coded(256, 256);
  RenderTexture& rt = RenderTexture::Create(256, 256);
  platform::Graphics::Blit(&source, &rt);

  struct Case {
    Rect rect;
    Lines lines;
    int width, height, fromX, fromY;  // the size read and the rt pixel at its corner
  };
  // A side whose start plus size passes the edge is read from 0 over its full length: 200 + 100 =
  // 300 > 256, so the width becomes 256 and fromX 0, while the height keeps 50 rows from y = 10.
  // Each axis is decided alone. The message carries the sum before truncation, 250.5 + 10 = 260.5.
  const Case cases[] = {
      {{200, 10, 100, 50}, {"rt.width=256, read request=300"}, 256, 50, 0, 10},
      {{10, 200, 50, 100}, {"Assertion: rt.height=256, read request=300"}, 50, 256, 10, 0},
      {{250.5f, 250, 10, 10},
       {"rt.width=256, read request=260.5", "Assertion: rt.height=256, read request=260"},
       256,
       256,
       0,
       0},
      {{0, 0, 256, 256}, {}, 256, 256, 0, 0},            // ending on the edge is not past it
      {{10.75f, 20, 30.9f, 40.5f}, {}, 30, 40, 10, 20},  // fractions truncated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rect " << c.rect.x << ", " << c.rect.y << ", " << c.rect.width << ", "
                                    << c.rect.height);
    log.Clear();
    Texture2D* result = RenderTextureExtensions::ConvertToTexture(&rt, c.rect);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(log.Lines(), c.lines);
    EXPECT_EQ(RenderTexture::Active(), previous);
    ExpectMadeByReadBack(*result, c.width, c.height);
    // The result's pixel (0, 0) has to be the target's pixel (fromX, fromY), which shows where the
    // read began and not only its size.
    EXPECT_EQ(CountWrong(*result, 0, c.width, c.height, [&](int x, int y) { return CodeOf(c.fromX + x, c.fromY + y); }),
              0);
    platform::Destroy(result);
  }

  log.Clear();
  Texture2D* whole = RenderTextureExtensions::ConvertToTexture(&rt);
  ASSERT_NE(whole, nullptr);
  ExpectMadeByReadBack(*whole, 256, 256);
  EXPECT_EQ(PixelOf(*whole, 255, 255), CodeOf(255, 255));

  // A start below 0 is passed on as it is; the pixels inside the target land shifted.
  Texture2D* shifted = RenderTextureExtensions::ConvertToTexture(&rt, {-10, 0, 50, 50});
  ASSERT_NE(shifted, nullptr);
  EXPECT_EQ(shifted->Width(), 50);
  // Target column 0 lands in result column 10. Columns 0 to 9 lie outside the target and are left
  // out of the count. All 50 rows are inside, since y starts at 0.
  EXPECT_EQ(CountWrong(*shifted, 10, 50, 50, [](int x, int y) { return CodeOf(x - 10, y); }), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TextureUtilsNull, ReadBackOfNoRenderTextureIsNull) {
  EXPECT_EQ(RenderTextureExtensions::ConvertToTexture(nullptr), nullptr);
  EXPECT_EQ(RenderTextureExtensions::ConvertToTexture(nullptr, {0, 0, 4, 4}), nullptr);
  EXPECT_EQ(RenderTexture::Active(), previous);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TextureUtilsGpu, MaskKeepsWhatTheMaskCoversAndBlendsTheOverlayOverIt) {
  // 8 x 4 with a 2 x 2 overlay: a result of the overlay's or a square size would show.
  Texture2D& image = Texture2D::Create(8, 4);
  image.SetPixels(std::vector<Color>(32, Color{1.0f, 0.5f, 0.25f, 1}));
  image.Apply();
  // Point filtering keeps the border between the white and the black half sharp, so neither half
  // bleeds into the sampled pixels.
  const auto halves = [](bool keepLeft) -> Texture2D& {
    Texture2D& mask = Texture2D::Create(8, 4);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) mask.SetPixel(x, y, (x < 4) == keepLeft ? Color::White() : Color::Black());
    }
    mask.filterMode = platform::FilterMode::Point;
    mask.Apply();
    return mask;
  };
  Texture2D& keepLeft = halves(true);
  Texture2D& keepRight = halves(false);
  Texture2D& overlay = Texture2D::Create(2, 2);
  overlay.SetPixels(std::vector<Color>(4, Color{0, 0, 1, 0.5f}));
  overlay.Apply();
  const Color tint{0.5f, 1, 1, 1};
  const Color32 masked{128, 128, 64, 255};  // the image tinted
  // 128 * 0.5 = 64 for red and green, and 64 * 0.5 + 255 * 0.5 = 159.5 for blue.
  const Color32 blended{64, 64, 159, 255};  // half the overlay's blue over it

  struct Case {
    const char* name;
    Texture2D* mask;
    Texture2D* overlay;
    // Where the mask is black the colour stays and only alpha falls to 0. An overlay of alpha 0.5
    // lifts that to 0.5 + 0 * 0.5, or 128, and leaves a full alpha at 0.5 + 1 * 0.5 = 1.
    Color32 left, right;  // colour with alpha
  };
  // In this order: each call sets the shared materials afresh, and an overlay
  // pass does not linger into a later call without one.
  const Case cases[] = {
      {"no overlay", &keepLeft, nullptr, masked, {128, 128, 64, 0}},
      {"an overlay", &keepLeft, &overlay, blended, {64, 64, 159, 128}},
      {"no overlay after one, the other mask", &keepRight, nullptr, {128, 128, 64, 0}, masked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture2D* result = TextureUtils::GetMaskedTexture(&image, c.mask, tint, c.overlay);
    ASSERT_NE(result, nullptr);
    ExpectMadeByReadBack(*result, 8, 4);
    EXPECT_EQ(RenderTexture::Active(), previous);
    // Columns 1 and 6 lie well inside their halves, away from the border at column 4. The
    // tolerance of 2 absorbs rounding to bytes.
    const Color32 left = PixelOf(*result, 1, 2);
    const Color32 right = PixelOf(*result, 6, 2);
    EXPECT_TRUE(Near(left, c.left, 2)) << Text(left);
    EXPECT_NEAR(left.a, c.left.a, 2) << Text(left);
    EXPECT_TRUE(Near(right, c.right, 2)) << Text(right);
    EXPECT_NEAR(right.a, c.right.a, 2) << Text(right);
    platform::Destroy(result);
  }
  EXPECT_TRUE(log.Lines().empty());
}

// The engine's render textures and alpha-blend materials, destroyed ones
// whose memory is still there included.
std::vector<RenderTexture*> RenderTextures() {
  // Destroyed textures are not filtered out, because the test below has to find the target of a
  // finished operation here and ask whether it still has storage.
  std::vector<RenderTexture*> all;
  for (const auto& object : engine::DataObjects::Instance().All()) {
    if (auto* texture = dynamic_cast<RenderTexture*>(object.get())) all.push_back(texture);
  }
  return all;
}

std::vector<platform::Material*> BlendMaterials() {
  std::vector<platform::Material*> all;
  for (const auto& object : engine::DataObjects::Instance().All()) {
    auto* material = dynamic_cast<platform::Material*>(object.get());
    // Unlike the render textures, destroyed materials are left out, so the count falls to 0 once
    // the test has destroyed them. The check comes before the shader is asked for its name.
    if (material && !material->IsDestroyed() && material->Shader().Name() == "Particles/Alpha Blended") {
      all.push_back(material);
    }
  }
  return all;
}

// Each operation's own render target has no storage left when it returns,
// and only a call with an overlay makes the alpha-blend material.
TEST_F(TextureUtilsNull, TheIntermediateTargetIsReleasedAndNoOverlayMakesNoBlendMaterial) {
  // One an earlier test made would hide a new one: the next call with an overlay makes it again.
  for (platform::Material* material : BlendMaterials()) platform::Destroy(material);
  Texture2D& image = Coded(8, 4);
  struct Case {
    const char* name;
    Texture2D* (*call)(Texture2D& image);
    size_t blendMaterials;
  };
  // The order matters: the material made for an overlay stays alive after the call, so the row
  // with the overlay comes last, after the two that expect 0.
  const Case cases[] = {
      {"resize", [](Texture2D& t) { return TextureUtils::GetResized(&t, 4, 4); }, 0},
      {"mask, no overlay", [](Texture2D& t) { return TextureUtils::GetMaskedTexture(&t, &t, Color::White(), nullptr); },
       0},
      {"mask, an overlay", [](Texture2D& t) { return TextureUtils::GetMaskedTexture(&t, &t, Color::White(), &t); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<RenderTexture*> before = RenderTextures();
    Texture2D* result = c.call(image);
    ASSERT_NE(result, nullptr);
    int made = 0;
    for (RenderTexture* texture : RenderTextures()) {
      if (std::find(before.begin(), before.end(), texture) != before.end()) continue;
      ++made;
      EXPECT_FALSE(texture->IsCreated());
    }
    // Without this count the loop would pass if no new target had been found at all.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(BlendMaterials().size(), c.blendMaterials);
    platform::Destroy(result);
  }
}

// >>arguments, no device needed

class TextureUtilsArguments : public testing_support::TestWorld {};

TEST_F(TextureUtilsArguments, ANullTextureOrMaskIsAClearErrorThatChangesNothing) {
  RenderTexture& active = RenderTexture::Create(4, 4);
  RenderTexture::SetActive(&active);
  Texture2D& texture = Texture2D::Create(4, 4);

  struct Case {
    const char* name;
    void (*call)(Texture2D& texture);
    const char* message;
  };
  const Case cases[] = {
      {"resize, whole", [](Texture2D&) { TextureUtils::GetResized(nullptr, 4, 4); }, "GetResized: the texture is null"},
      {"resize, rectangle",
       [](Texture2D&) {
         TextureUtils::GetResized(nullptr, 4, 4, {0, 0, 2, 2});
       },
       "GetResized: the texture is null"},
      {"mask without texture", [](Texture2D& t) { TextureUtils::GetMaskedTexture(nullptr, &t, Color::White(), &t); },
       "GetMaskedTexture: the texture is null"},
      {"mask without mask", [](Texture2D& t) { TextureUtils::GetMaskedTexture(&t, nullptr, Color::White(), nullptr); },
       "GetMaskedTexture: the mask texture is null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call(texture);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_EQ(RenderTexture::Active(), &active);
  }
  EXPECT_TRUE(log.Lines().empty());
  RenderTexture::SetActive(nullptr);
}

// >>PNG files

class TextureUtilsFiles : public testing_support::TestWorld {
 protected:
  TextureUtilsFiles() {
    // Process id and test name keep parallel runs and other tests apart. The folder is removed but
    // not created: the code under test has to make it, and the test of a null texture checks that
    // it is still missing.
    persistent = fs::temp_directory_path() / ("duoscope-texture-utils-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(persistent);
    platform::Application::SetPersistentDataPath(persistent.string());
  }
  ~TextureUtilsFiles() override {
    platform::Application::SetPersistentDataPath("");
    // This overload reports through the error code instead of throwing, and an exception leaving a
    // destructor would end the process.
    std::error_code ignored;
    fs::remove_all(persistent, ignored);
  }

  // Pixels that differ from each other and from their neighbours' patterns.
  static Texture2D& Patterned(int width, int height) {
    Texture2D& texture = Texture2D::Create(width, height);
    std::vector<Color32> pixels;
    // The casts keep the low 8 bits: i = 3 gives 111, 278 - 256 = 22, 39 and alpha 252. Alpha
    // varies too, so a file that dropped it would not compare equal.
    for (int i = 0; i < width * height; ++i) {
      pixels.push_back({static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 91 + 5), static_cast<uint8_t>(i * 13),
                        static_cast<uint8_t>(255 - i)});
    }
    texture.SetPixels32(pixels);
    texture.Apply();
    return texture;
  }
  // Pixels that do not compress.
  static Texture2D& Noise(int width, int height) {
    // The C++ standard fixes the numbers mt19937 gives for a seed, so the picture is the same on
    // every run. Each 32-bit draw fills the four channels of one pixel.
    std::mt19937 random(7);
    Texture2D& texture = Texture2D::Create(width, height);
    std::vector<Color32> pixels(static_cast<size_t>(width * height));
    for (Color32& pixel : pixels) {
      const uint32_t bits = random();
      pixel = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
               static_cast<uint8_t>(bits >> 24)};
    }
    texture.SetPixels32(pixels);
    texture.Apply();
    return texture;
  }
  static std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
  }
  static void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    platform::WriteFileBytes(path.string(), bytes);
  }
  std::string PathLine(const fs::path& path) const { return "PngToTex2D: path=" + path.string(); }

  fs::path persistent;
};

TEST_F(TextureUtilsFiles, SaveMakesTheMissingFoldersAndLoadGivesTheTextureBack) {
  Texture2D& texture = Patterned(3, 2);
  TextureUtils::SaveTextureAsPNG(&texture, "shots/today", "a.png");
  const fs::path file = persistent / "shots" / "today" / "a.png";
  ASSERT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(log.Lines(),
            (Lines{"SaveTextureAsPNG: texture.isReadable=True", "SaveTextureAsPNG: path=" + file.string()}));

  for (bool markNonReadable : {false, true}) {
    SCOPED_TRACE(markNonReadable ? "marked non-readable" : "readable");
    log.Clear();
    Texture2D* loaded = TextureUtils::LoadTextureFromPNG("shots/today", "a.png", markNonReadable);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(log.Lines(), Lines{PathLine(file)});
    EXPECT_EQ(loaded->Width(), 3);
    EXPECT_EQ(loaded->Height(), 2);
    EXPECT_EQ(loaded->IsReadable(), !markNonReadable);
    if (!markNonReadable) {
      EXPECT_EQ(loaded->GetPixels32(), texture.GetPixels32());
    }
  }
}

TEST_F(TextureUtilsFiles, NamesJoinUnderThePersistentFolderUnlessAbsolute) {
  const fs::path elsewhere = persistent / "elsewhere";
  fs::create_directories(elsewhere);
  struct Case {
    std::string directoryName, fileName;
    fs::path file;
  };
  // Joining follows path rules: an absolute part discards what stands before it. So an absolute
  // folder replaces the persistent folder, and an absolute file name replaces the persistent
  // folder and "shots" together.
  const Case cases[] = {
      {"shots", "a.png", persistent / "shots" / "a.png"},
      {"shots/", "b.png", persistent / "shots" / "b.png"},  // no doubled separator
      {elsewhere.string(), "c.png", elsewhere / "c.png"},
      {"shots", (elsewhere / "d.png").string(), elsewhere / "d.png"},
  };
  Texture2D& texture = Patterned(2, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directoryName + " + " + c.fileName);
    log.Clear();
    TextureUtils::SaveTextureAsPNG(&texture, c.directoryName, c.fileName);
    EXPECT_TRUE(fs::is_regular_file(c.file));
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[1], "SaveTextureAsPNG: path=" + c.file.string());
    log.Clear();
    EXPECT_NE(TextureUtils::LoadTextureFromPNG(c.directoryName, c.fileName, false), nullptr);
    EXPECT_EQ(log.Lines().front(), PathLine(c.file));
  }
}

TEST_F(TextureUtilsFiles, SavingAgainReplacesTheWholeFile) {
  TextureUtils::SaveTextureAsPNG(&Patterned(6, 5), "shots", "a.png");
  TextureUtils::SaveTextureAsPNG(&Patterned(3, 2), "shots", "a.png");
  Texture2D* loaded = TextureUtils::LoadTextureFromPNG("shots", "a.png", false);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Width(), 3);
  EXPECT_EQ(loaded->Height(), 2);
  EXPECT_EQ(FilesIn(persistent / "shots"), Lines{"a.png"});  // no temporary left beside it
}

TEST_F(TextureUtilsFiles, ANullTextureSavesAndLogsNothing) {
  TextureUtils::SaveTextureAsPNG(nullptr, "shots", "a.png");
  EXPECT_TRUE(log.Lines().empty());
  // The constructor removed the folder, so its absence shows that the call returned before making
  // any directory.
  EXPECT_FALSE(fs::exists(persistent));
}

// Refuses to grow files past a size, as a full disk would, for its lifetime.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    _previousHandler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of the process
    getrlimit(RLIMIT_FSIZE, &_previous);
    rlimit limited = _previous;
    // Only the soft limit is lowered. The hard limit stays, because an unprivileged process could
    // not raise it again in the destructor.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Undone in reverse order, so the low limit is never in force together with the earlier signal
  // action. Both settings belong to the whole process, so other file writes during this object's
  // life are limited too.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &_previous);
    std::signal(SIGXFSZ, _previousHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit _previous{};
  void (*_previousHandler)(int) = nullptr;
};

TEST_F(TextureUtilsFiles, AFailedSaveRaisesItsErrorAndLeavesTheEarlierFile) {
  TextureUtils::SaveTextureAsPNG(&Patterned(2, 2), "shots", "a.png");
  const fs::path file = persistent / "shots" / "a.png";
  const std::vector<uint8_t> earlier = platform::ReadFileBytes(file.string());
  Texture2D& unreadable = Patterned(2, 2);
  unreadable.Apply(false, true);
  Texture2D& large = Noise(128, 128);  // some 64 kilobytes of PNG

  struct Case {
    const char* name;
    Texture2D* texture;
    std::optional<rlim_t> sizeLimit;
    const char* readableLine;
  };
  const Case cases[] = {
      {"an unreadable texture does not encode", &unreadable, std::nullopt,
       "SaveTextureAsPNG: texture.isReadable=False"},
      {"the write runs out of room", &large, 4096, "SaveTextureAsPNG: texture.isReadable=True"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    bool raised = false;
    {
      // The limit lives only in this block. It has to be lifted before the checks below, because
      // GoogleTest's own output may go to a file that is limited as well.
      std::optional<FileSizeLimit> limit;
      if (c.sizeLimit) limit.emplace(*c.sizeLimit);
      try {
        TextureUtils::SaveTextureAsPNG(c.texture, "shots", "a.png");
      } catch (const std::exception&) {
        raised = true;
      }
    }
    EXPECT_TRUE(raised);
    // The path line of a successful save is missing here, so it is logged only after the write has
    // finished.
    EXPECT_EQ(log.Lines(), Lines{c.readableLine});  // nothing after the failing step
    // A file written in place would be cut or half written by the second row. The earlier bytes
    // and a folder with one name show that a failed save neither touches the old file nor leaves a
    // partial one.
    EXPECT_EQ(platform::ReadFileBytes(file.string()), earlier);
    EXPECT_EQ(FilesIn(file.parent_path()), Lines{"a.png"});
  }
}

TEST_F(TextureUtilsFiles, AFileThatCannotBeOpenedOrDecodedLogsAndGivesNull) {
  engine::ProfileDeviceBackend device;
  // Images over the device's limit are refused, so 16 lets the 4 x 4 picture through and stops the
  // 32 x 32 one.
  device.Profile().maxTextureSize = 16;
  const engine::ScopedDeviceBackend deviceInstalled{device};

  Texture2D& small = Patterned(4, 4);
  TextureUtils::SaveTextureAsPNG(&small, "in", "good.png");
  const std::vector<uint8_t> png = platform::ReadFileBytes((persistent / "in" / "good.png").string());
  // A PNG starts with 8 bytes of signature, and the IHDR chunk takes 4 + 4 + 13 + 4 = 25 more,
  // which makes 33.
  const std::vector<uint8_t> headerOnly(png.begin(), png.begin() + 33);  // signature and header chunk, no data
  std::vector<uint8_t> corrupt = png;
  // The closing IEND chunk fills the last 12 bytes and the checksum of the chunk before it the 4
  // ahead of those, so this byte lies in that chunk's data, which then no longer matches its
  // checksum.
  corrupt[corrupt.size() - 20] ^= 0xFF;
  const std::vector<uint8_t> text(40, 'x');
  {
    platform::RgbaImage tooLarge{32, 32, std::vector<Color32>(32 * 32)};  // over the device's 16
    WriteBytes(persistent / "in" / "large.png", platform::Png::Encode(tooLarge));
  }
  WriteBytes(persistent / "in" / "header.png", headerOnly);
  WriteBytes(persistent / "in" / "corrupt.png", corrupt);
  WriteBytes(persistent / "in" / "text.png", text);
  fs::create_directories(persistent / "in" / "folder.png");

  struct Case {
    const char* fileName;
    std::string message;  // what the failing step says, after "PngToTex2D: "
  };
  // Takes the expected message from the decoder itself, so the rows do not depend on its wording.
  // Should the file decode after all, the text in brackets matches no log line and the row fails.
  const auto decodeError = [](const fs::path& path) {
    try {
      platform::Png::Decode(platform::ReadFileBytes(path.string()));
    } catch (const platform::ImageError& error) {
      return std::string(error.what());
    }
    return std::string("(decodes)");
  };
  const auto openError = [](const fs::path& path) {
    try {
      platform::ReadFileBytes(path.string());
    } catch (const platform::FileError& error) {
      return std::string(error.what());
    }
    return std::string("(opens)");
  };
  const fs::path in = persistent / "in";
  const Case cases[] = {
      {"missing.png", openError(in / "missing.png")},
      {"folder.png", "cannot open " + (in / "folder.png").string() + ": it is a folder"},
      {"text.png", decodeError(in / "text.png")},
      {"header.png", decodeError(in / "header.png")},
      {"corrupt.png", decodeError(in / "corrupt.png")},
      {"large.png", decodeError(in / "large.png")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    log.Clear();
    EXPECT_EQ(TextureUtils::LoadTextureFromPNG("in", c.fileName, false), nullptr);
    EXPECT_EQ(log.Lines(), (Lines{PathLine(in / c.fileName), "PngToTex2D: " + c.message}));
  }
  EXPECT_NE(TextureUtils::LoadTextureFromPNG("in", "good.png", false), nullptr) << "the limit lets 4 x 4 through";
}

TEST_F(TextureUtilsFiles, AFileTooShortForTheHeaderSizeIsAnErrorToTheCaller) {
  // The picture's width and height are bytes 16 to 23 of a PNG, so 24 bytes are needed and 23 is
  // one short. Unlike the damaged files above, such a file throws to the caller instead of giving
  // null, after the path has been logged.
  for (size_t length : {0u, 16u, 23u}) {
    SCOPED_TRACE(testing::Message() << length << " bytes");
    log.Clear();
    const fs::path file = persistent / "in" / "short.png";
    WriteBytes(file, std::vector<uint8_t>(length, 0x89));
    EXPECT_THROW(TextureUtils::LoadTextureFromPNG("in", "short.png", false), platform::ImageError);
    EXPECT_EQ(log.Lines(), Lines{PathLine(file)});
  }
}

// >>the persistent data folder

class PersistentDataPath : public ::testing::Test {
 protected:
  PersistentDataPath() { platform::Application::SetPersistentDataPath(""); }
  ~PersistentDataPath() override {
    Restore("XDG_DATA_HOME", _dataHome);
    Restore("HOME", _home);
  }
  static std::optional<std::string> Read(const char* name) {
    // A null pointer means unset, which differs from an empty value and has to be restored as
    // unset. The value is copied because a later setenv may change the memory getenv points to.
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

 private:
  // Member initialisers run before the test body, so these hold the environment as it was. It is
  // shared by the whole process and would otherwise stay changed for later tests.
  std::optional<std::string> _dataHome = Read("XDG_DATA_HOME");
  std::optional<std::string> _home = Read("HOME");
};

TEST_F(PersistentDataPath, IsTheUsersDataFolderUnlessSet) {
  struct Case {
    std::optional<std::string> dataHome, home;
    std::string want;
  };
  // An absolute XDG_DATA_HOME wins. A relative one is passed over, as is an unset one, and the
  // folder is then built from HOME with .local/share.
  const Case cases[] = {
      {"/data/home", "/users/ann", "/data/home/duoscope"},
      {"relative/ignored", "/users/ann", "/users/ann/.local/share/duoscope"},
      {std::nullopt, "/users/ann", "/users/ann/.local/share/duoscope"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    Restore("XDG_DATA_HOME", c.dataHome);
    Restore("HOME", c.home);
    EXPECT_EQ(platform::Application::PersistentDataPath(), c.want);
  }
  platform::Application::SetPersistentDataPath("/tmp/set");
  EXPECT_EQ(platform::Application::PersistentDataPath(), "/tmp/set");
  platform::Application::SetPersistentDataPath("");
  EXPECT_EQ(platform::Application::PersistentDataPath(), "/users/ann/.local/share/duoscope");
}

}  // namespace
