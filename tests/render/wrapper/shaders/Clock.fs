/*{
    "DESCRIPTION": "The render time: red is TIME / 256, green its fraction",
    "ISFVSN": "2"
}*/

void main()
{
    gl_FragColor = vec4(TIME / 256.0, fract(TIME), 0.0, 1.0);
}
