#include "utils/TextureUtils.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/application.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/log.h"
#include "utils/RenderTextureExtensions.h"

namespace Duoscope {

namespace {

namespace fs = std::filesystem;

// The width and height of a PNG's header chunk take bytes 16 to 23.
constexpr size_t kHeaderWidthAt = 16;
constexpr size_t kHeaderHeightAt = 20;
constexpr size_t kHeaderSizeEnd = 24;

constexpr const char* kMaskShader = "Custom/AlphaMaskShader";
constexpr const char* kAlphaBlendShader = "Particles/Alpha Blended";

// An operation's render target: no depth, 8 bits per channel. It puts back
// the target that was active before and releases its storage when the
// operation ends, by return or by throw.
class IntermediateTarget {
 public:
  IntermediateTarget(int width, int height)
      : _previous(platform::RenderTexture::Active()),
        _target(platform::RenderTexture::Create(width, height, 0, platform::RenderTextureFormat::ARGB32)) {}
  ~IntermediateTarget() {
    platform::RenderTexture::SetActive(_previous.Get());
    _target.Release();
    platform::Destroy(_target);
  }
  IntermediateTarget(const IntermediateTarget&) = delete;
  IntermediateTarget& operator=(const IntermediateTarget&) = delete;

  platform::RenderTexture& Get() { return _target; }

 private:
  platform::Ref<platform::RenderTexture> _previous;
  platform::RenderTexture& _target;
};

// Joins as the persistent path rules say: a separator unless the left part
// ends in one, an absolute right part replaces the left, an empty one adds nothing.
fs::path Combine(const fs::path& left, const std::string& right) {
  if (right.empty()) return left;
  return left / right;
}

fs::path PathOf(const std::string& directoryName, const std::string& fileName) {
  return Combine(Combine(platform::Application::PersistentDataPath(), directoryName), fileName);
}

int32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
  const uint32_t value = static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
                         static_cast<uint32_t>(bytes[at + 2]) << 8 | static_cast<uint32_t>(bytes[at + 3]);
  return static_cast<int32_t>(value);
}

}  // namespace

platform::Texture2D* TextureUtils::GetResized(const platform::Texture* texture, int destWidthPixel,
                                              int destHeightPixel) {
  if (!texture) throw std::invalid_argument("GetResized: the texture is null");
  return GetResized(texture, destWidthPixel, destHeightPixel,
                    {0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())});
}

platform::Texture2D* TextureUtils::GetResized(const platform::Texture* texture, int destWidthPixel, int destHeightPixel,
                                              platform::Rect sourceRect) {
  if (!texture) throw std::invalid_argument("GetResized: the texture is null");
  IntermediateTarget target(destWidthPixel, destHeightPixel);
  platform::Log::Format(
      "GetResized: \ntex.width={0}, tex.height={1}\nsourceRect x={2}, y={3}, w={4}, h={5}\ndestSize w={6}, h={7}",
      texture->Width(), texture->Height(), sourceRect.x, sourceRect.y, sourceRect.width, sourceRect.height,
      destWidthPixel, destHeightPixel);

  const float texWidth = static_cast<float>(texture->Width());
  const float texHeight = static_cast<float>(texture->Height());
  const float destWidth = static_cast<float>(destWidthPixel);
  const float destHeight = static_cast<float>(destHeightPixel);
  const float x = sourceRect.x;
  const float y = sourceRect.y;
  const float w = sourceRect.width;
  const float h = sourceRect.height;

  platform::Vector2 scale;
  if (w < h) {
    scale.x = w / texWidth;
    scale.y = destHeight / ((destWidth / w) * texHeight);
  } else {
    scale.x = destWidth / ((destHeight / h) * texWidth);
    scale.y = h / texHeight;
  }
  // Texture centre minus rectangle centre, not the reverse: an off-centre
  // rectangle samples the region mirrored about the centre.
  platform::Vector2 offset;
  offset.x = (texWidth * 0.5f - (x + w * 0.5f)) / texWidth + (1.0f - scale.x) * 0.5f;
  offset.y = (texHeight * 0.5f - (y + h * 0.5f)) / texHeight + (1.0f - scale.y) * 0.5f;
  platform::Log::Format("GetResized: scale.x={0}, scale.y={1}\noffset.x={2}, offset.y={3}", scale.x, scale.y, offset.x,
                        offset.y);

  platform::Graphics::Blit(texture, &target.Get(), scale, offset);
  return RenderTextureExtensions::ConvertToTexture(&target.Get());
}

platform::Texture2D* TextureUtils::GetMaskedTexture(platform::Texture* texture, platform::Texture* maskTexture,
                                                    platform::Color baseColor, platform::Texture* overlayTexture) {
  if (!texture) throw std::invalid_argument("GetMaskedTexture: the texture is null");
  if (!maskTexture) throw std::invalid_argument("GetMaskedTexture: the mask texture is null");

  if (!_maskMaterial) _maskMaterial = &platform::Material::Create(platform::Shader::Find(kMaskShader));
  platform::Material& mask = *_maskMaterial;
  mask.SetTexture("_MainTex", texture);
  mask.SetTexture("_Mask", maskTexture);
  mask.SetColor("_BaseColor", baseColor);

  IntermediateTarget target(texture->Width(), texture->Height());
  // No source: the pass reads the "_MainTex" set above.
  platform::Graphics::Blit(nullptr, &target.Get(), mask);
  if (overlayTexture) {
    if (!_alphaBlendMaterial) {
      _alphaBlendMaterial = &platform::Material::Create(platform::Shader::Find(kAlphaBlendShader));
    }
    platform::Graphics::Blit(overlayTexture, &target.Get(), *_alphaBlendMaterial);
  }
  return RenderTextureExtensions::ConvertToTexture(&target.Get());
}

void TextureUtils::SaveTextureAsPNG(const platform::Texture2D* texture, const std::string& directoryName,
                                    const std::string& fileName) {
  if (!texture) return;
  platform::Log::Format("SaveTextureAsPNG: texture.isReadable={0}", texture->IsReadable());
  const std::vector<uint8_t> bytes = platform::Png::EncodeTexture(*texture);

  const fs::path path = PathOf(directoryName, fileName);
  const fs::path parent = path.parent_path();
  if (!parent.empty() && !fs::exists(parent)) fs::create_directories(parent);
  // Through a temporary file renamed over the target: a failed write leaves the earlier file.
  platform::WriteFileBytes(path.string(), bytes);
  platform::Log::Format("SaveTextureAsPNG: path={0}", path.string());
}

platform::Texture2D* TextureUtils::LoadTextureFromPNG(const std::string& directoryName, const std::string& fileName,
                                                      bool markNonReadable) {
  return PngToTex2D(PathOf(directoryName, fileName).string(), markNonReadable);
}

platform::Texture2D* TextureUtils::PngToTex2D(const std::string& path, bool markNonReadable) {
  platform::Log::Format("PngToTex2D: path={0}", path);
  std::vector<uint8_t> bytes;
  // A folder opens as a stream on some systems yet is no file: refused like one that cannot be opened.
  std::error_code ignored;
  if (fs::is_directory(path, ignored)) {
    platform::Log::Format("PngToTex2D: cannot open {0}: it is a folder", path);
    return nullptr;
  }
  try {
    bytes = platform::ReadFileBytes(path);
  } catch (const platform::FileError& error) {
    platform::Log::Format("PngToTex2D: {0}", error.what());
    return nullptr;
  }

  if (bytes.size() < kHeaderSizeEnd) {
    throw platform::ImageError("PngToTex2D: " + path + " has " + std::to_string(bytes.size()) +
                               " bytes, too few to hold a PNG header's width and height (bytes 16 to 23)");
  }
  const int32_t width = BigEndian32(bytes, kHeaderWidthAt);
  const int32_t height = BigEndian32(bytes, kHeaderHeightAt);

  // Decoded before the texture is made, so a header claiming a size over
  // the limits is refused before anything of that size is allocated.
  platform::RgbaImage image;
  try {
    image = platform::Png::Decode(bytes);
  } catch (const platform::ImageError& error) {
    platform::Log::Format("PngToTex2D: {0}", error.what());
    return nullptr;
  }
  // The decoder read the same header fields, so the sizes agree.
  platform::Texture2D& texture = platform::Texture2D::Create(width, height);
  texture.SetPixels32(image.pixels);
  texture.Apply(false, markNonReadable);
  return &texture;
}

}  // namespace Duoscope
