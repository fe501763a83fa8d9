// Fragment stage of the render-to-texture composite: the texture, box-blurred over a
// 3 x 3 pattern of taps. "blur" is the reach of the outer taps in thousandths of the
// texture's side; at 0 every tap lands on the same texel and the texture comes through
// unchanged. GLSL 1.10.

uniform sampler2D texture;
uniform float blur;
varying vec2 uv;

void main() {
  float reach = blur * 0.001;
  vec4 sum = vec4(0.0);
  for (int i = -1; i <= 1; i++)
    for (int j = -1; j <= 1; j++)
      sum += texture2D(texture, uv + vec2(float(i), float(j)) * reach);
  gl_FragColor = sum / 9.0;
}
