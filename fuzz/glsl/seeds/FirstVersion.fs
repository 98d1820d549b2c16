/*{
    "DESCRIPTION": "An ISF file of the first version: no ISFVSN, PERSISTENT_BUFFERS, vv_FragNormCoord",
    "CREDIT": "test",
    "INPUTS": [ { "NAME": "amount", "TYPE": "float", "DEFAULT": 0.25 } ],
    "PERSISTENT_BUFFERS": [ "memory" ],
    "PASSES": [ { "TARGET": "memory" }, { } ]
}*/

void main()
{
    if (PASSINDEX == 0)
        gl_FragColor = vec4(IMG_NORM_PIXEL(memory, vv_FragNormCoord).r + amount, 0.0, 0.0, 1.0);
    else
        gl_FragColor = vec4(IMG_NORM_PIXEL(memory, vv_FragNormCoord).r, vv_FragNormCoord, 1.0);
}
