/*{ "INPUTS": [{"NAME": "x", "TYPE": "matrix"}] }*/
void main() {}
