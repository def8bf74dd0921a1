// Arithmetic the simulation relies on to give the same numbers on every
// machine and build: conversion of doubles to integers with the results of
// the x86 truncating conversion, and sine, cosine and arc tangent computed
// by our own fixed code instead of the C library's.
#pragma once

#include <cstdint>

namespace ulv {

// Truncates toward zero; NaN and values outside the int32 range give
// INT32_MIN, as the processor's conversion does.
int32_t ToInt(double d);

constexpr double kPi = 3.14159265358979311600;

double SimSin(double radians);
double SimCos(double radians);
double SimAtan(double x);
double SimAtan2(double y, double x);

// The same in degrees.
double SimSinDeg(double degrees);
double SimCosDeg(double degrees);
double SimAtan2Deg(double y, double x);

}  // namespace ulv
