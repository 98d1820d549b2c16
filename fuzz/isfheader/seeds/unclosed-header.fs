/*{
 "INPUTS": [ {"NAME": "a", "TYPE": "float"} ]

void main() {}
