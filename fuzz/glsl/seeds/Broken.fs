/*{
    "DESCRIPTION": "Does not compile: line 9 assigns a vec3 to the vec4 output",
    "ISFVSN": "2"
}*/

void main()
{
    vec3 colour = vec3(1.0);
    gl_FragColor = colour;
}
