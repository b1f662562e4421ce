// A copy of _MainTex over the whole target, sampled at uv * scale + offset.
precision highp float;

#ifdef VERTEX
uniform vec4 u_ScaleOffset;
in vec3 a_Position;
in vec2 a_TexCoord;
out vec2 v_Uv;
void main() {
  v_Uv = a_TexCoord * u_ScaleOffset.xy + u_ScaleOffset.zw;
  gl_Position = vec4(a_Position.xy, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
in vec2 v_Uv;
out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_Uv); }
#endif
