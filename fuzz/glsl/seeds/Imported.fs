/*{
    "DESCRIPTION": "Shows an imported image pixel for pixel, and its size",
    "ISFVSN": "2",
    "IMPORTED": { "palette": { "PATH": "images/palette.png" } }
}*/

void main()
{
    vec4 colour = IMG_PIXEL(palette, gl_FragCoord.xy);
    gl_FragColor = vec4(colour.rgb, IMG_SIZE(palette).x / 255.0);
}
