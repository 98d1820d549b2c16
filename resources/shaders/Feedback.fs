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
        { "TARGET": "Buffer", "PERSISTENT": true, "FLOAT": true },
        { }
    ]
}*/

// The buffer is float so that trails keep fading to black: at 8 bits a dim value times an
// amount close to 1 rounds back to itself and would stay on screen for ever.
void main()
{
    if (PASSINDEX == 0)
    {
        vec4 trail = IMG_THIS_PIXEL (inputImage) * clamp (amount, 0.0, 1.0);
        gl_FragColor = max (IMG_THIS_PIXEL (originalInput), trail);
    }
    else
    {
        gl_FragColor = IMG_THIS_PIXEL (Buffer);
    }
}
