/*{
    "DESCRIPTION": "Shows the time in red and the frame index in green",
    "ISFVSN": "2"
}*/

void main()
{
    gl_FragColor = vec4(TIME, float(FRAMEINDEX) / 255.0, 0.0, 1.0);
}
