#pragma once

// The function being minimised: f(x, y, z) = x^2 + y^2 + 2z^2 - xy, a
// positive-definite quadratic form whose only minimum is the origin.
//
// The result is a long double and is meant to stay one: callers compare
// objective values at this precision, never rounded to double.
long double objective(double x, double y, double z);
