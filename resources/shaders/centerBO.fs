/*{
    "ISFVSN": "2",
    "DESCRIPTION": "Lays the upper image over the lower one and covers it in the middle half of the width, then fades the lower out: at full dry/wet only the upper remains.",
    "CREDIT": "Tessellum Studio",
    "CATEGORIES": [ "Blend" ],
    "INPUTS": [
        { "NAME": "inputImage", "TYPE": "image", "LABEL": "Lower" },
        { "NAME": "topImage", "TYPE": "image", "LABEL": "Upper" },
        { "NAME": "dryWet", "TYPE": "float", "LABEL": "Dry/Wet", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0 }
    ]
}*/

// The upper laid over the lower by its alpha, colours not premultiplied: where the lower is
// transparent the upper keeps its own colour, where it is opaque the blended colour shows.
vec4 composite (vec4 lower, vec4 upper, vec3 blended)
{
    float alpha = upper.a + lower.a * (1.0 - upper.a);
    if (alpha <= 0.0)
        return vec4 (0.0);
    vec3 source = mix (upper.rgb, blended, lower.a);
    return vec4 ((upper.a * source + (1.0 - upper.a) * lower.a * lower.rgb) / alpha, alpha);
}

void main()
{
    vec4 lower = IMG_THIS_PIXEL (inputImage);
    vec4 upper = IMG_THIS_PIXEL (topImage);
    float amount = clamp (dryWet, 0.0, 1.0);
    float offCentre = abs (isf_FragNormCoord.x - 0.5);
    vec4 blended = offCentre < 0.25 ? composite (lower, upper, upper.rgb) : lower;

    // Blend the upper in, then fade what is left of the lower out, both by the amount, so that
    // at full the upper alone remains.
    gl_FragColor = mix (mix (lower, blended, amount), upper, amount);
}
