/*{
    "DESCRIPTION": "The input with its blue raised by 17 of 255 steps, so a frame fed back grows bluer by one step each frame",
    "ISFVSN": "2",
    "INPUTS": [
        { "NAME": "inputImage", "TYPE": "image" }
    ]
}*/

void main()
{
    vec4 c = IMG_THIS_PIXEL(inputImage);
    gl_FragColor = vec4(c.r, c.g, c.b + 17.0 / 255.0, c.a);
}
