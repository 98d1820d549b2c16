/*{
    "DESCRIPTION": "Does not compile: line 8 is not an expression",
    "ISFVSN": "2"
}*/

void main()
{
    gl_FragColor = 1.0 + ;
}
