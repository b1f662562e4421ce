#pragma once
// Vector3Extensions: vector operations that the math types do not have.

#include "platform/math.h"

namespace Duoscope {

class Vector3Extensions {
 public:
  /// (1 / x, 1 / y, 1 / z) in single precision; a zero component gives an
  /// infinity of the zero's sign.
  static platform::Vector3 Invert(const platform::Vector3& vec);
};

}  // namespace Duoscope
