/*{
    "ISFVSN": "2",
    "DESCRIPTION": "Wipes the upper image in over the lower one from the bottom edge; dry/wet is the share of the frame it covers.",
    "CREDIT": "Tessellum Studio",
    "CATEGORIES": [ "Blend" ],
    "INPUTS": [
        { "NAME": "inputImage", "TYPE": "image", "LABEL": "Lower" },
        { "NAME": "topImage", "TYPE": "image", "LABEL": "Upper" },
        { "NAME": "dryWet", "TYPE": "float", "LABEL": "Dry/Wet", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0 }
    ]
}*/

void main()
{
    vec4 lower = IMG_THIS_PIXEL (inputImage);
    vec4 upper = IMG_THIS_PIXEL (topImage);
    float amount = clamp (dryWet, 0.0, 1.0);
    gl_FragColor = isf_FragNormCoord.y < amount ? upper : lower;
}
