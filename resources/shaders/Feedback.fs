/*{
    "ISFVSN": "2",
    "DESCRIPTION": "Keeps the chain's own input in front and lets the effects' result, which started from the previous frame, show through it, darkened by the amount each frame. The result stays in the persistent buffer for the next frame.",
    "CREDIT": "Tessellum Studio",
    "CATEGORIES": [ "Utility" ],
    "INPUTS": [
        { "NAME": "inputImage", "TYPE": "image" },
        { "NAME": "originalInput", "TYPE": "image", "LABEL": "Chain Input" },
        { "NAME": "amount", "TYPE": "float", "LABEL": "Amount", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0 }
    ],
    "PASSES": [
        { "TARGET": "Buffer", "PERSISTENT": true },
        { }
    ]
}*/

void main()
{
    if (PASSINDEX == 0)
    {
        float keep = clamp (amount, 0.0, 1.0);
        vec4 trail = IMG_THIS_PIXEL (inputImage) * keep;
        // Rounded down to the next 8-bit step, so a trail always fades out: a dim value times an
        // amount close to 1 would otherwise round back to itself and stay on screen for ever.
        if (keep < 1.0)
            trail = floor (trail * 255.0) / 255.0;
        gl_FragColor = max (IMG_THIS_PIXEL (originalInput), trail);
    }
    else
    {
        gl_FragColor = IMG_THIS_PIXEL (Buffer);
    }
}
