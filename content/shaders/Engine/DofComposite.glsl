// Depth of field, full size, over the sharp scene: the blurred image, the
// more opaque the wider its circle of confusion (in its alpha, the least
// about each quarter-size texel), none under half a pixel. Drawn at a depth
// the scene's depth test turns away where the scene is in focus.
precision highp float;

#ifdef VERTEX
uniform float u_QuadDepth;  // in normalised device coordinates
in vec3 a_Position;
in vec2 a_TexCoord;
out vec2 v_Uv;
void main() {
  v_Uv = a_TexCoord;
  gl_Position = vec4(a_Position.xy, u_QuadDepth, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D u_Blur;
uniform float u_RadiusPixels;
in vec2 v_Uv;
out vec4 o_Color;

void main() {
  vec4 blurred = texture(u_Blur, v_Uv);
  o_Color = vec4(blurred.rgb, clamp((blurred.a * u_RadiusPixels - 0.5) / 1.5, 0.0, 1.0));
}
#endif
