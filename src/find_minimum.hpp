#pragma once

// Minimises the objective by the fixed-step coordinate search from
// (x, y, z) and prints the point reached as one report line on standard
// output. Whether that line was delivered is for the caller to check when it
// closes standard output.
void find_minimum(double x, double y, double z);
