/*{
    "DESCRIPTION": "Four colours, one per quarter: red top left, blue top right, green bottom left, white bottom right",
    "ISFVSN": "2",
    "INPUTS": []
}*/

void main()
{
    vec2 p = isf_FragNormCoord;
    if (p.y >= 0.5)
        gl_FragColor = p.x < 0.5 ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 0.0, 1.0, 1.0);
    else
        gl_FragColor = p.x < 0.5 ? vec4(0.0, 1.0, 0.0, 1.0) : vec4(1.0, 1.0, 1.0, 1.0);
}
