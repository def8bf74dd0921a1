/*
 * Supplies the sine, cosine, arctangent and two-argument arctangent the shot code uses, computed
 * by its own polynomials and series, plus degree wrappers and a checked double-to-int conversion.
 * SimSin and SimCos split the angle into a quarter-turn count and a small remainder, then choose a
 * kernel and sign by that count. SimAtan folds its argument into a narrow range before summing a
 * series, and SimAtan2 adds quadrant and special-value handling on top.
 */
#include "stage/world/SimMath.h"

#include <cmath>
#include <limits>

namespace ulv {

int32_t ToInt(double d)
{
    // NaN and values outside the int32 range give INT32_MIN; others truncate toward zero, so -2.7
    // becomes -2.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
}

namespace {

constexpr double kHalfPi = 1.57079632679489655800;

// Polynomials on [-pi/4, pi/4].
double KernelSin(double x)
{
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    double z = x * x;
    return x + x * z * (S1 + z * (S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)))));
}

double KernelCos(double x)
{
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    double z = x * x;
    return 1.0 - 0.5 * z + z * z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
}

// Splits x into n quarter turns and a remainder within [-pi/4, pi/4]
// (two-part constant, so the remainder keeps its precision for the angles
// a game uses).
double Reduce(double x, int& quadrant)
{
    constexpr double kPio2Hi = 1.57079632673412561417e+00, kPio2Lo = 6.07710050650619224932e-11;
    double n = std::nearbyint(x * (2.0 / kPi));
    // fmod keeps the sign of n, and masking the two's-complement value maps it onto 0 to 3: n = -1
    // gives quadrant 3.
    quadrant = static_cast<int>(static_cast<int64_t>(std::fmod(n, 4.0)) & 3);
    return (x - n * kPio2Hi) - n * kPio2Lo;
}

}  // namespace

double SimSin(double x)
{
    if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
    int q = 0;
    double r = Reduce(x, q);
    // sin(r + q·pi/2) by quadrant: q = 1 is cos r, q = 2 is -sin r, q = 3 is -cos r.
    switch (q) {
    case 0: return KernelSin(r);
    case 1: return KernelCos(r);
    case 2: return -KernelSin(r);
    default: return -KernelCos(r);
    }
}

double SimCos(double x)
{
    if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
    int q = 0;
    double r = Reduce(x, q);
    switch (q) {
    case 0: return KernelCos(r);
    case 1: return -KernelSin(r);
    case 2: return -KernelCos(r);
    default: return KernelSin(r);
    }
}

double SimAtan(double x)
{
    if (std::isnan(x)) return x;
    bool negative = x < 0;
    double a = negative ? -x : x;
    bool inverted = a > 1.0;
    // Uses atan(a) = pi/2 - atan(1/a), undone at the end.
    if (inverted) a = 1.0 / a;
    // atan(a) = pi/6 + atan((a*sqrt3 - 1) / (a + sqrt3)) brings a below tan(pi/12).
    constexpr double kSqrt3 = 1.73205080756887719318, kTanPi12 = 0.26794919243112269;
    double base = 0;
    if (a > kTanPi12) {
        a = (a * kSqrt3 - 1.0) / (a + kSqrt3);
        base = kPi / 6.0;
    }
    double z = a * a, term = a, sum = 0;
    // Alternating odd-power series a - a³/3 + a⁵/5 - … up to the 25th power.
    for (int k = 1; k <= 25; k += 2) {
        sum += (k % 4 == 1 ? term : -term) / k;
        term *= z;
    }
    double r = base + sum;
    if (inverted) r = kHalfPi - r;
    return negative ? -r : r;
}

double SimAtan2(double y, double x)
{
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0) {
        // Both zero: the signs of the zeros choose among 0, -0, pi and -pi.
        if (y == 0) return std::signbit(x) ? (std::signbit(y) ? -kPi : kPi) : y;
        return y > 0 ? kHalfPi : -kHalfPi;
    }
    if (std::isinf(x) || std::isinf(y)) {
        if (std::isinf(x) && std::isinf(y))
            return x > 0 ? (y > 0 ? kPi / 4 : -kPi / 4) : (y > 0 ? 3 * kPi / 4 : -3 * kPi / 4);
        if (std::isinf(y)) return y > 0 ? kHalfPi : -kHalfPi;
        return x > 0 ? (std::signbit(y) ? -0.0 : 0.0) : (std::signbit(y) ? -kPi : kPi);
    }
    double r = SimAtan(y / x);
    if (x > 0) return r;
    // For negative x the result moves by pi toward y's side: y = 1, x = -1 gives -pi/4 + pi =
    // 3pi/4.
    return std::signbit(y) ? r - kPi : r + kPi;
}

double SimSinDeg(double degrees)
{
    // Reducing in degrees first keeps whole turns exact: 450 becomes 90 before conversion.
    return SimSin(std::fmod(degrees, 360.0) * (kPi / 180.0));
}

double SimCosDeg(double degrees)
{
    return SimCos(std::fmod(degrees, 360.0) * (kPi / 180.0));
}

double SimAtan2Deg(double y, double x)
{
    return SimAtan2(y, x) * (180.0 / kPi);
}

}  // namespace ulv
