// tinygltf's implementation, for builds with no tinygltf library to link (the
// web build). Images are never decoded by it (GltfReader keeps them raw), so
// stb_image is left out. The JSON library comes from the checked layer, the
// one place that includes it.
#include "engine/level/CheckedJson.h"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_INCLUDE_JSON
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>

namespace tinygltf {

// tinygltf still names its stb-based image callbacks as defaults. GltfReader
// sets its own loader and nothing writes glTF, so these only refuse.
bool LoadImageData(Image*, const int, std::string* err, std::string*, int, int, const unsigned char*, int, void*) {
  if (err) *err += "image decoding is not compiled in\n";
  return false;
}

bool WriteImageData(const std::string*, const std::string*, const Image*, bool, std::string*, void*) { return false; }

}  // namespace tinygltf
