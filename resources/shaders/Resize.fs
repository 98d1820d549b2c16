/*{
    "ISFVSN": "2",
    "DESCRIPTION": "Fits the image into the frame whole, keeping its proportions and centring it; the bars left over are transparent black.",
    "CREDIT": "Tessellum Studio",
    "CATEGORIES": [ "Utility" ],
    "INPUTS": [
        { "NAME": "inputImage", "TYPE": "image" }
    ]
}*/

void main()
{
    vec2 imageSize = IMG_SIZE (inputImage);
    float fit = min (RENDERSIZE.x / imageSize.x, RENDERSIZE.y / imageSize.y);
    // The image's share of the frame on each axis: 1 on one axis, at most 1 on the other.
    vec2 share = imageSize * fit / RENDERSIZE;
    vec2 uv = (isf_FragNormCoord - 0.5) / share + 0.5;

    if (any (lessThan (uv, vec2 (0.0))) || any (greaterThan (uv, vec2 (1.0))))
        gl_FragColor = vec4 (0.0);
    else
        gl_FragColor = IMG_NORM_PIXEL (inputImage, uv);
}
