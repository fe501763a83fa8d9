// Fragment stage of the four drawing programs: the colour, modulated by the texture when
// USE_TEXTURE is set in front of this text (as the fixed-function texture environment
// does by default). GLSL 1.10.

varying vec4 tint;
#ifdef USE_TEXTURE
uniform sampler2D texture;
varying vec2 uv;
#endif

void main() {
#ifdef USE_TEXTURE
  gl_FragColor = tint * texture2D(texture, uv);
#else
  gl_FragColor = tint;
#endif
}
