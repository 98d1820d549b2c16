/*{
    "ISFVSN": "2",
    "DESCRIPTION": "Keeps the image where the mask picture is white and clears it to transparent black where the picture is black; grey keeps it partly.",
    "CREDIT": "Tessellum Studio",
    "CATEGORIES": [ "Utility" ],
    "INPUTS": [
        { "NAME": "inputImage", "TYPE": "image" },
        { "NAME": "maskImage", "TYPE": "image", "LABEL": "Mask" }
    ]
}*/

void main()
{
    vec4 mask = IMG_THIS_PIXEL (maskImage);
    float keep = dot (mask.rgb, vec3 (0.2126, 0.7152, 0.0722)) * mask.a;
    // Colour and alpha together, so that modes which ignore alpha see black where it is cut.
    gl_FragColor = IMG_THIS_PIXEL (inputImage) * keep;
}
