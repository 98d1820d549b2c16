/*{ "INPUTS": [{"NAME": "inputImage", "TYPE": "image"}, {"NAME": "texture", "TYPE": "float"}] }*/
varying vec2 uv;
vec4 texture2D(sampler2D s, vec2 p) { return vec4(0.0); }
void main() {
  vec4 c = IMG_THIS_PIXEL(inputImage);
  gl_FragColor = texture2D(inputImage, uv) * texture + c;
}
