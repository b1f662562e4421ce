// Interface text: glyph coverage from the atlas's red channel, in the text's colour.
precision highp float;

#ifdef VERTEX
uniform mat4 u_MatrixVP;
in vec3 a_Position;
in vec2 a_TexCoord;
in vec4 a_Color;
out vec2 v_Uv;
out vec4 v_Color;
void main() {
  v_Uv = a_TexCoord;
  v_Color = a_Color;
  gl_Position = u_MatrixVP * vec4(a_Position, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
in vec2 v_Uv;
in vec4 v_Color;
out vec4 o_Color;
void main() { o_Color = vec4(v_Color.rgb, v_Color.a * texture(_MainTex, v_Uv).r); }
#endif
