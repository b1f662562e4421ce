#pragma once
// Where content/ (levels, models, shaders, textures) is found at run time.

#include <string>

namespace engine {

/// The first of: a content/ folder beside the executable or up to three
/// folders above it, then the source tree's (DUOSCOPE_CONTENT_DIR).
std::string ContentDirectory();

}  // namespace engine
