// Shader: Custom/Rainbow
// Property: _Amplitude Float 1
// Property: _Glossiness Float 0.5
// The selection highlight: rainbow bands that sweep over the object in world
// space and pulse; _Amplitude sets how strongly, _Glossiness the highlight.
precision highp float;

#ifdef VERTEX
uniform mat4 u_ObjectToWorld;
uniform mat4 u_MatrixVP;
uniform mat3 u_NormalMatrix;
in vec3 a_Position;
in vec3 a_Normal;
out vec3 v_World;
out vec3 v_Normal;
void main() {
  vec4 world = u_ObjectToWorld * vec4(a_Position, 1.0);
  v_World = world.xyz;
  v_Normal = u_NormalMatrix * a_Normal;
  gl_Position = u_MatrixVP * world;
}
#endif

#ifdef FRAGMENT
uniform float _Amplitude;
uniform float _Glossiness;
uniform float u_Time;
uniform vec3 u_LightDir;
uniform vec4 u_LightColor;
uniform vec4 u_Ambient;
uniform vec3 u_CameraPos;
in vec3 v_World;
in vec3 v_Normal;
out vec4 o_Color;

vec3 Hue(float h) { return clamp(abs(mod(h * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0); }

void main() {
  float band = dot(v_World, vec3(0.9, 1.3, 0.7)) - u_Time * 1.5;
  vec3 rainbow = Hue(fract(band * 0.5));
  float pulse = 0.5 + 0.5 * sin(u_Time * 6.2831853);
  vec3 n = normalize(v_Normal);
  vec3 l = -u_LightDir;
  float diffuse = max(dot(n, l), 0.0);
  vec3 h = normalize(l + normalize(u_CameraPos - v_World));
  float highlight = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), mix(4.0, 96.0, _Glossiness)) * _Glossiness : 0.0;
  vec3 base = rainbow * (u_Ambient.rgb + u_LightColor.rgb * diffuse);
  vec3 glow = rainbow * _Amplitude * (0.35 + 0.35 * pulse);
  o_Color = vec4(base + glow + u_LightColor.rgb * highlight, 1.0);
}
#endif
