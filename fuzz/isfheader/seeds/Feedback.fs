/*{
    "DESCRIPTION": "Three passes: a half-size temporary buffer, a persistent buffer that adds a tenth each frame, and the output combining both",
    "ISFVSN": "2",
    "CATEGORIES": [ "Test" ],
    "INPUTS": [
        { "NAME": "step", "TYPE": "float", "DEFAULT": 0.1, "MIN": 0.0, "MAX": 1.0 }
    ],
    "PASSES": [
        { "TARGET": "halfSize", "WIDTH": "$WIDTH/2.0", "HEIGHT": "floor($HEIGHT/2.0)" },
        { "TARGET": "accumulated", "PERSISTENT": true },
        { }
    ]
}*/

void main()
{
    if (PASSINDEX == 0)
    {
        // The pass's own size, so the output can check RENDERSIZE followed the target.
        gl_FragColor = vec4(RENDERSIZE / 255.0, 0.0, 1.0);
    }
    else if (PASSINDEX == 1)
    {
        vec4 before = IMG_THIS_PIXEL(accumulated);
        gl_FragColor = vec4(before.r + step, 0.0, 0.0, 1.0);
    }
    else
    {
        vec4 sizes = IMG_NORM_PIXEL(halfSize, vec2(0.5));
        gl_FragColor = vec4(IMG_THIS_PIXEL(accumulated).r, sizes.r, sizes.g, 1.0);
    }
}
