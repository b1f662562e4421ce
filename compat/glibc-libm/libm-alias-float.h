#pragma once
// The functions are compiled under their public names (-DSINF=sinf -DCOSF=cosf).
#define libm_alias_float(from, to)
