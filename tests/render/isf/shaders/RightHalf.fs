/*{
    "DESCRIPTION": "Draws only where its vertex shader moved the quad: the right half",
    "ISFVSN": "2",
    "INPUTS": [ { "NAME": "shade", "TYPE": "float", "DEFAULT": 1.0 } ]
}*/

#if __VERSION__ <= 120
varying vec2 quadCoord;
#else
in vec2 quadCoord;
#endif

void main()
{
    gl_FragColor = vec4(quadCoord.x * shade, 0.0, 1.0, 1.0);
}
