/*{
    "DESCRIPTION": "Grey at the level",
    "ISFVSN": "2",
    "INPUTS": [
        { "NAME": "level", "TYPE": "float", "DEFAULT": 0.25, "MIN": 0.0, "MAX": 1.0 }
    ]
}*/

void main()
{
    gl_FragColor = vec4(vec3(level), 1.0);
}
