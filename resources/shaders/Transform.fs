/*{
    "ISFVSN": "2",
    "DESCRIPTION": "Places the image in the frame: its centre at the position, its size as a share of the frame, times the scale. With the scale locked the image keeps its proportions and the width alone sizes it; with black edges off the image repeats around itself.",
    "CREDIT": "Tessellum Studio",
    "CATEGORIES": [ "Utility" ],
    "INPUTS": [
        { "NAME": "inputImage", "TYPE": "image" },
        { "NAME": "x", "TYPE": "float", "LABEL": "X", "DEFAULT": 0.5, "MIN": 0.0, "MAX": 1.0 },
        { "NAME": "y", "TYPE": "float", "LABEL": "Y", "DEFAULT": 0.5, "MIN": 0.0, "MAX": 1.0 },
        { "NAME": "width", "TYPE": "float", "LABEL": "Width", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 2.0 },
        { "NAME": "height", "TYPE": "float", "LABEL": "Height", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 2.0 },
        { "NAME": "scale", "TYPE": "float", "LABEL": "Scale", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 2.0 },
        { "NAME": "lockedScale", "TYPE": "bool", "LABEL": "Lock Scale", "DEFAULT": true },
        { "NAME": "blackEdges", "TYPE": "bool", "LABEL": "Black Edges", "DEFAULT": true }
    ]
}*/

void main()
{
    vec2 box;
    if (lockedScale)
    {
        // The image fitted into the frame whole, as a share of the frame on each axis.
        vec2 imageSize = IMG_SIZE (inputImage);
        float fit = min (RENDERSIZE.x / imageSize.x, RENDERSIZE.y / imageSize.y);
        box = imageSize * fit / RENDERSIZE * width;
    }
    else
    {
        box = vec2 (width, height);
    }
    // A box of no size shows nothing of the image rather than dividing by zero.
    box = max (box * scale, vec2 (1.0e-6));

    vec2 uv = (isf_FragNormCoord - vec2 (x, y)) / box + 0.5;
    bool outside = any (lessThan (uv, vec2 (0.0))) || any (greaterThan (uv, vec2 (1.0)));

    if (outside && blackEdges)
        gl_FragColor = vec4 (0.0);
    else
        gl_FragColor = IMG_NORM_PIXEL (inputImage, outside ? fract (uv) : uv);
}
