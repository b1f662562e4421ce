// tinygltf's implementation, for builds with no tinygltf library to link (the
// web build). Images are never decoded by it (GltfReader keeps them raw), so
// stb_image is left out.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>
