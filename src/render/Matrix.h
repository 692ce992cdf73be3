#pragma once
// 4 x 4 matrices as GL keeps them (column-major), for whoever follows GL's matrix stacks in
// software: the array backend of the web edition and the test recorder.
#include <array>
#include <cmath>

namespace kelvane::matrix {

template <typename T> using Mat4 = std::array<T, 16>;
template <typename T> using Vec4 = std::array<T, 4>;

template <typename T> constexpr Mat4<T> identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// a * b, summed in T in GL's order.
template <typename T> Mat4<T> product(const Mat4<T>& a, const Mat4<T>& b) {
    Mat4<T> r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            T s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    return r;
}

// m * (x, y, z, w).
template <typename T> Vec4<T> transform(const Mat4<T>& m, const T* v) {
    Vec4<T> out{};
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
    return out;
}

template <typename T> Mat4<T> translation(T x, T y, T z) {
    Mat4<T> m = identity<T>();
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

template <typename T> Mat4<T> scaling(T x, T y, T z) {
    Mat4<T> m = identity<T>();
    m[0] = x, m[5] = y, m[10] = z;
    return m;
}

// A turn by `degrees` about the axis, as glRotate builds it, in double; none for no axis.
inline Mat4<double> rotation(double degrees, double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0.0) return identity<double>();
    x /= len, y /= len, z /= len;
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    // clang-format off
    return {x * x * t + c,     y * x * t + z * s, x * z * t - y * s, 0,
            x * y * t - z * s, y * y * t + c,     y * z * t + x * s, 0,
            x * z * t + y * s, y * z * t - x * s, z * z * t + c,     0,
            0,                 0,                 0,                 1};
    // clang-format on
}

} // namespace kelvane::matrix
