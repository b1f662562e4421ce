// Depth of field, one texel a tile of the quarter-size scene: 1 where any of
// its texels is blurred and differs from the colour the camera cleared to, 0
// where the tile holds background and things in focus alone: the blur
// spreads neither, so the background there blurs to itself.
precision highp float;

#ifdef VERTEX
in vec3 a_Position;
void main() {
  gl_Position = vec4(a_Position.xy, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D u_Color;  // the quarter-size scene
uniform vec4 u_Clear;       // the camera's clear colour; out of range where it keeps what was drawn before
uniform vec2 u_Tile;        // texels a side; the least circle of confusion that blurs (in alpha)
out vec4 o_Color;

void main() {
  int side = int(u_Tile.x);
  ivec2 first = ivec2(gl_FragCoord.xy) * side;
  ivec2 last = textureSize(u_Color, 0) - 1;
  float differs = 0.0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      vec4 texel = texelFetch(u_Color, min(first + ivec2(x, y), last), 0);
      vec3 d = abs(texel.rgb - u_Clear.rgb);
      differs = max(differs, texel.a > u_Tile.y ? max(d.r, max(d.g, d.b)) : 0.0);
    }
  }
  // Within the rounding of an 8-bit target.
  o_Color = vec4(differs > 1.5 / 255.0 ? 1.0 : 0.0);
}
#endif
