// The alternate bounds a user types into the bound edits of a number control: never past the
// hard bounds, never crossing each other. The tool is not told of them.
#pragma once

class kglMTParameter;

// The alternate lower (upper) bound after the user typed a value into its edit: first held
// inside the hard bound while that is on, then held below the alternate upper (above the
// alternate lower) bound while that is on. Answers the bound as stored.
double SetParamAltLower(kglMTParameter& param, double typed);
double SetParamAltUpper(kglMTParameter& param, double typed);
int SetParamAltLowerInt(kglMTParameter& param, int typed);
int SetParamAltUpperInt(kglMTParameter& param, int typed);
