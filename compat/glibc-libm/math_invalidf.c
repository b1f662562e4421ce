// glibc's helper for sin/cos of infinity: NaN, with the invalid exception.
float __math_invalidf(float x) { return (x - x) / (x - x); }
