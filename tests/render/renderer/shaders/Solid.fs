/*{
    "DESCRIPTION": "One colour everywhere: red 0.2, green 0.4, blue 0.6, each an exact 8-bit step",
    "ISFVSN": "2",
    "INPUTS": []
}*/

void main()
{
    gl_FragColor = vec4(0.2, 0.4, 0.6, 1.0);
}
