/*{
    "DESCRIPTION": "A float buffer that accumulates past 1.0; the output shows a quarter of it",
    "ISFVSN": "2",
    "INPUTS": [ { "NAME": "useFloat", "TYPE": "bool", "DEFAULT": true } ],
    "PASSES": [
        { "TARGET": "total", "PERSISTENT": true, "FLOAT": true },
        { "TARGET": "coarse", "PERSISTENT": true },
        { }
    ]
}*/

void main()
{
    if (PASSINDEX == 0)
        gl_FragColor = IMG_THIS_PIXEL(total) + vec4(0.75);
    else if (PASSINDEX == 1)
        gl_FragColor = IMG_THIS_PIXEL(coarse) + vec4(0.75);
    else
        gl_FragColor = vec4(useFloat ? IMG_THIS_PIXEL(total).rgb / 4.0 : IMG_THIS_PIXEL(coarse).rgb / 4.0, 1.0);
}
