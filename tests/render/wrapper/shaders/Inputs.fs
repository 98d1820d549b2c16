/*{
    "DESCRIPTION": "One input of every kind a parameter feeds; shows the overlay image",
    "ISFVSN": "2",
    "INPUTS": [
        { "NAME": "inputImage", "TYPE": "image" },
        { "NAME": "amount", "TYPE": "float", "DEFAULT": 6.0, "MIN": 2.0, "MAX": 10.0 },
        { "NAME": "tint", "TYPE": "color", "DEFAULT": [0.1, 0.2, 0.3, 0.2] },
        { "NAME": "flag", "TYPE": "bool", "DEFAULT": false },
        { "NAME": "mode", "TYPE": "long", "VALUES": [10, 20, 30], "LABELS": ["Ten", "Twenty", "Thirty"], "DEFAULT": 20 },
        { "NAME": "index", "TYPE": "long", "LABELS": ["First", "Second", "Third"], "DEFAULT": 0 },
        { "NAME": "count", "TYPE": "long", "DEFAULT": 1 },
        { "NAME": "caption", "TYPE": "float", "DEFAULT": 0.3 },
        { "NAME": "overlay", "TYPE": "image" }
    ]
}*/

void main()
{
    vec4 unused = tint * amount * caption * float(mode + index + count) * (flag ? 1.0 : 2.0);
    gl_FragColor = IMG_THIS_PIXEL(overlay) + 0.0 * unused;
}
