// The renderer's frame path on the null device: no GL context, counts in place of pixels.

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/gl/GlTest.h"
#include "platform/graphics.h"
#include "platform/render.h"

namespace {

using platform::Color;

class NullFrame : public gl_testing::NullWorld {};

TEST_F(NullFrame, EachCameraDrawsWhatItsMaskTakesInAndDepthOfFieldAddsItsPasses) {
  platform::Screen::SetSize(64, 64);
  platform::Camera& upper = MakeCamera({0, 0, -5}, {0, 0.5f, 1, 0.5f});
  platform::Camera& lower = MakeCamera({0, 0, -5}, {0, 0, 1, 0.5f});
  // Bits 0 and 3 let the upper camera see both quads, while the lower one sees layer 0 only: 2 + 1
  // = 3 draws.
  upper.SetCullingMask((1 << 0) | (1 << 3));
  lower.SetCullingMask(1 << 0);
  platform::Material& material = Colored("Duoscope/Unlit", Color::Red());
  Shape(platform::Primitives::Quad(), material, {0, 0, 0});
  Shape(platform::Primitives::Quad(), material, {1, 0, 0}, 3);

  Frames();
  const engine::NullDeviceCounts plain = device.Counts();
  EXPECT_EQ(plain.frames, 1);
  EXPECT_EQ(plain.draws, 3) << "both see the shared quad, the upper alone the one on layer 3";
  EXPECT_EQ(plain.passes, 3) << "the screen's and one per camera";

  // Counts add up over frames, so they are cleared to leave the next frame's alone.
  device.ResetCounts();
  upper.SetDepthOfFieldEnabled(true);
  Frames();
  EXPECT_EQ(device.Counts().draws, 3 + 2 + 3 + 2)
      << "the upper camera's two quads once more at half size, reduce, tiles and blur, and the blur over what "
         "lies behind the focus and what lies in front";
  // Seven extra draws fit in five passes: the two half-size quads share one, reduce, tiles and
  // blur take one each, and the last two blur draws share the fifth.
  EXPECT_EQ(device.Counts().passes, 3 + 5) << "the half-size scene, reduce, tiles, blur and the blur over the scene";

  // Through a lens that cannot blur, the scene is drawn once and sharp.
  device.ResetCounts();
  // Depth of field stays enabled; the zero aperture alone brings the counts back to the plain
  // frame's.
  upper.SetAperture(0);
  Frames();
  EXPECT_EQ(device.Counts().draws, 3);
  EXPECT_EQ(device.Counts().passes, 3);
}

TEST_F(NullFrame, UploadsAndRenderTargetsAreCountedAndReadPixelsChecksItsTexture) {
  platform::Texture2D& texture = platform::Texture2D::Create(4, 4);
  texture.Apply();
  texture.Apply();
  // Each Apply counts as an upload, even though no pixel changed between the two.
  EXPECT_EQ(device.Counts().uploads, 2);

  platform::RenderTexture& target = platform::RenderTexture::Create(32, 16, 24);
  platform::Camera& camera = MakeCamera({0, 0, -5});
  camera.SetTargetTexture(target);
  Frames();
  EXPECT_EQ(device.TargetCount(), 1u);
  EXPECT_TRUE(target.IsCreated());

  // The blit runs outside a frame, yet its pass joins the two already counted, as nothing has been
  // reset since the test began.
  platform::Graphics::Blit(&texture, &target, {1, 1}, {0, 0});
  EXPECT_EQ(device.Counts().passes, 3) << "the screen's, the camera's and the blit";
  // The camera lets go of the target before it is destroyed; otherwise the next frame would still
  // have it as the place to draw.
  camera.SetTargetTexture(nullptr);
  platform::Destroy(target);
  Frames();
  EXPECT_EQ(device.TargetCount(), 0u) << "a destroyed target is let go at the next frame";

  // This comes last because the second argument, true, changes the texture for good: reading
  // pixels into it is expected to throw from here on.
  texture.Apply(false, true);
  EXPECT_THROW(platform::Graphics::ReadPixels(texture, {0, 0, 4, 4}, 0, 0), std::logic_error);
}

}  // namespace
