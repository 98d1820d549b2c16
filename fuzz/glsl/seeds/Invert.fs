/*{
    "DESCRIPTION": "An effect: inverts the colours of its input image",
    "ISFVSN": "2",
    "CATEGORIES": [ "Color Effect" ],
    "INPUTS": [
        { "NAME": "inputImage", "TYPE": "image" },
        { "NAME": "inverse", "TYPE": "bool", "DEFAULT": true }
    ]
}*/

void main()
{
    vec4 colour = IMG_PIXEL(inputImage, gl_FragCoord.xy);
    gl_FragColor = inverse ? vec4(1.0 - colour.rgb, colour.a) : colour;
}
