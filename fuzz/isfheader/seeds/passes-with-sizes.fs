/*{
 "ISFVSN": "2",
 "INPUTS": [{"NAME": "amount", "TYPE": "float", "DEFAULT": 0.5, "MIN": 0.0, "MAX": 1.0}],
 "PASSES": [{"TARGET": "half", "WIDTH": "$WIDTH/2.0", "HEIGHT": "max(floor($HEIGHT*$amount),1.0)", "PERSISTENT": true, "FLOAT": true}, {}]
}*/
void main() { gl_FragColor = IMG_NORM_PIXEL(half, isf_FragNormCoord); }
