/*{
    "DESCRIPTION": "A generator: the normalised position as red and green, the tint's blue",
    "ISFVSN": "2",
    "INPUTS": [
        { "NAME": "tint", "TYPE": "color", "DEFAULT": [0.0, 0.0, 0.5, 1.0] },
        { "NAME": "flash", "TYPE": "event" },
        { "NAME": "level", "TYPE": "long", "VALUES": [10, 20, 40], "LABELS": ["Low", "Middle", "High"], "DEFAULT": 20 },
        { "NAME": "offset", "TYPE": "point2D", "DEFAULT": [0.0, 0.0] }
    ]
}*/

void main()
{
    vec2 position = isf_FragNormCoord + offset;
    gl_FragColor = flash ? vec4(1.0) : vec4(position, tint.b, float(level) / 255.0);
}
