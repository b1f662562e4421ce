/*
 * Takes each component's reciprocal independently, without a check for zero.
 */
#include "utils/Vector3Extensions.h"

namespace Duoscope {

platform::Vector3 Vector3Extensions::Invert(const platform::Vector3& vec) {
  return {1.0f / vec.x, 1.0f / vec.y, 1.0f / vec.z};
}

}  // namespace Duoscope
