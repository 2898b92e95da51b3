#pragma once
// Elementary functions that give the same bits on every machine. The C library's
// sin, cos, exp and the rest may pick other code paths on other processors (glibc
// does on processors with fused multiply-add); these use only IEEE addition,
// multiplication, division and square root, so the simulation and every seeded
// builder agree everywhere. Each works in double and is within a few units of the
// last place of a float; square root stays the IEEE one (std::sqrt).

namespace bkn {

double detSin(double x);
double detCos(double x);
double detAtan(double x);
double detAtan2(double y, double x);
double detExp(double x);
double detTanh(double x);
double detLog2(double x);

inline float detSin(float x) { return float(detSin(double(x))); }
inline float detCos(float x) { return float(detCos(double(x))); }
inline float detAtan(float x) { return float(detAtan(double(x))); }
inline float detAtan2(float y, float x) { return float(detAtan2(double(y), double(x))); }
inline float detExp(float x) { return float(detExp(double(x))); }
inline float detTanh(float x) { return float(detTanh(double(x))); }
inline float detLog2(float x) { return float(detLog2(double(x))); }

}  // namespace bkn
