// Blend: Opaque
// Shader: Custom/AlphaMaskShader
// Shader blend: AlphaBlend
// Property: _MainTex Texture
// Property: _Mask Texture
// Property: _BaseColor Color 1 1 1 1
// The main texture tinted by the base colour, its alpha multiplied by the
// mask (alpha times brightness, so white or opaque masks keep and black or
// clear ones cut). It writes the masked image whole, alpha included, rather
// than blending it over what is there.
precision highp float;

#ifdef VERTEX
uniform mat4 u_ObjectToWorld;
uniform mat4 u_MatrixVP;
in vec3 a_Position;
in vec2 a_TexCoord;
out vec2 v_Uv;
void main() {
  v_Uv = a_TexCoord;
  gl_Position = u_MatrixVP * (u_ObjectToWorld * vec4(a_Position, 1.0));
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _Mask;
uniform vec4 _BaseColor;
in vec2 v_Uv;
out vec4 o_Color;
void main() {
  vec4 image = texture(_MainTex, v_Uv);
  vec4 mask = texture(_Mask, v_Uv);
  float keep = mask.a * dot(mask.rgb, vec3(0.299, 0.587, 0.114));
  o_Color = vec4(image.rgb * _BaseColor.rgb, image.a * _BaseColor.a * keep);
}
#endif
