#pragma once
// Math types for the game and the engine: vectors, quaternions, 4x4 matrices,
// bounds, rectangles, colours, rays and the Mathf helpers. 32-bit floats.
//
// World space is left-handed: y up, +z forward, +x right. A positive rotation
// about an axis turns clockwise seen from the axis tip toward the origin:
// about y, +z toward +x; about x, +y toward +z (a positive pitch looks down);
// about z, +x toward +y. Angles are in degrees. Euler angles compose as z,
// then x, then y, and read back each in [0, 360).
//
// Threading: all of these are plain values; any thread may use them.

#include "platform/math/mathf.h"
#include "platform/math/vector.h"
#include "platform/math/quaternion.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/geometry.h"
#include "platform/math/color.h"
