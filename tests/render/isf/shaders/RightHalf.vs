#if __VERSION__ <= 120
varying vec2 quadCoord;
#else
out vec2 quadCoord;
#endif

void main()
{
    isf_vertShaderInit();
    quadCoord = isf_FragNormCoord;
    // Squeeze the quad into the right half of the target.
    gl_Position.x = gl_Position.x * 0.5 + 0.5;
}
