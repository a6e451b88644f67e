/*
 * Does the longer arithmetic behind the quaternion and matrix types: blending rotations, turning
 * them back into angles, and building, multiplying and inverting matrices. Storage is
 * m[column][row], so each braced group in the builders is one column of the matrix as written on
 * paper. The projections look along negative z and map depth to -1 to 1. Normalize and Inverse
 * fall back to identity where they would otherwise divide by almost zero.
 */
#include "engine/core/math.h"

namespace eng {

Quat Normalize(Quat q) {
    float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (l < 1e-12f) return Quat::Identity();
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}

Quat Slerp(Quat a, Quat b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping b when the dot product is negative makes the blend
    // take the shorter way round.
    if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
    // Above 0.9995 the two are under about 2 degrees apart as 4D vectors and sin(th) nears 0, so a
    // straight blend, normalized again, replaces the division by it.
    if (d > 0.9995f) {
        return Normalize(Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                              a.w + (b.w - a.w) * t});
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Vec3 Quat::ToEuler() const {
    // Inverse of Euler(): q = Ry * Rx * Rz. Results in [0, 360). The work is done in double on the
    // normalized quaternion, and x comes from atan2 rather than asin: asin of a value near 1 loses
    // most of its precision, which put objects turned by 90 degrees about x off by 0.02 degrees.
    double qx = x, qy = y, qz = z, qw = w;
    double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (n < 1e-12) return {0, 0, 0};
    qx /= n;
    qy /= n;
    qz /= n;
    qw /= n;
    // sx is the sine of the x angle; r10 and r11 are its cosine times the sine and cosine of z.
    // Their length cx is therefore never negative, which keeps x within -90 to 90 degrees before
    // wrapping.
    double sx = 2.0 * (qw * qx - qy * qz);
    double r10 = 2.0 * (qx * qy + qw * qz), r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    double cx = std::sqrt(r10 * r10 + r11 * r11);
    double ex = std::atan2(sx, cx), ey, ez;
    if (cx > 1e-6) {
        ey = std::atan2(2.0 * (qw * qy + qx * qz), 1.0 - 2.0 * (qx * qx + qy * qy));
        ez = std::atan2(r10, r11);
    } else {
        // At x = +-90 degrees y and z turn about the same axis; z is taken as 0.
        ey = std::atan2(-2.0 * (qx * qz - qw * qy), 1.0 - 2.0 * (qy * qy + qz * qz));
        ez = 0;
    }
    auto wrap = [](double rad) {
        float d = static_cast<float>(std::fmod(rad * (180.0 / 3.14159265358979323846), 360.0));
        if (d < 0) d += 360.0f;
        // A tiny negative angle such as -0.0001 becomes 359.9999 above; folding it to 0 keeps
        // rounding noise from reading as a full turn.
        if (d >= 359.9995f) d = 0;
        return d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
    Mat4 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // Each column is a rotated axis times its own scale, so a point is scaled first, then rotated,
    // then moved. The formula needs a unit quaternion; q is not normalized here.
    r.m[0] = {(1 - 2 * (yy + zz)) * s.x, 2 * (xy + wz) * s.x, 2 * (xz - wy) * s.x, 0};
    r.m[1] = {2 * (xy - wz) * s.y, (1 - 2 * (xx + zz)) * s.y, 2 * (yz + wx) * s.y, 0};
    r.m[2] = {2 * (xz + wy) * s.z, 2 * (yz - wx) * s.z, (1 - 2 * (xx + yy)) * s.z, 0};
    r.m[3] = {t.x, t.y, t.z, 1};
    return r;
}

Mat4 Mat4::Ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    o.m[0] = {2 / (r - l), 0, 0, 0};
    o.m[1] = {0, 2 / (t - b), 0, 0};
    // With n = 1 and f = 3, z = -1 gives 1 - 2 = -1 and z = -3 gives 3 - 2 = 1.
    o.m[2] = {0, 0, -2 / (f - n), 0};
    o.m[3] = {-(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1};
    return o;
}

Mat4 Mat4::Perspective(float fovY, float aspect, float n, float f) {
    float c = 1.0f / std::tan(fovY * kDegToRad * 0.5f);
    Mat4 p;
    p.m[0] = {c / aspect, 0, 0, 0};
    p.m[1] = {0, c, 0, 0};
    // The -1 puts -z into w, so the later divide by w shrinks things with distance.
    p.m[2] = {0, 0, -(f + n) / (f - n), -1};
    p.m[3] = {0, 0, -2 * f * n / (f - n), 0};
    return p;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            // Column c of the result is this matrix applied to column c of o, so in a * b the
            // matrix b acts on a point first.
            for (int k = 0; k < 4; ++k) s += m[k][row] * o.m[c][k];
            r.m[c][row] = s;
        }
    return r;
}

Vec4 Mat4::Multiply(Vec4 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0] * v.w,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1] * v.w,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z + m[3][2] * v.w,
            m[0][3] * v.x + m[1][3] * v.y + m[2][3] * v.z + m[3][3] * v.w};
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    Vec4 r = Multiply({p.x, p.y, p.z, 1});
    // A point in the eye plane of a perspective matrix has w = 0; it is returned undivided.
    if (std::fabs(r.w) < 1e-20f) return {r.x, r.y, r.z};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vec3 Mat4::MultiplyPoint3x4(Vec3 p) const {
    Vec4 r = Multiply({p.x, p.y, p.z, 1});
    return {r.x, r.y, r.z};
}

Vec3 Mat4::MultiplyVector(Vec3 v) const {
    // With w = 0 the translation column drops out, while rotation and scale still apply.
    Vec4 r = Multiply({v.x, v.y, v.z, 0});
    return {r.x, r.y, r.z};
}

Mat4 Mat4::Inverse() const {
    // Gauss-Jordan on a row-major copy.
    float a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[c][r];
            a[r][c + 4] = r == c ? 1.0f : 0.0f;
        }
    for (int c = 0; c < 4; ++c) {
        int piv = c;
        // Taking the largest remaining entry as pivot limits rounding error and copes with a zero
        // on the diagonal.
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        // A matrix without an inverse, such as a TRS with a zero scale, gives identity; callers
        // get no other sign of it.
        if (std::fabs(a[piv][c]) < 1e-20f) return Mat4{};
        if (piv != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[piv][k]);
        float inv = 1.0f / a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            float f = a[r][c];
            if (f == 0) continue;
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    Mat4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[c][r] = a[r][c + 4];
    return out;
}

}  // namespace eng
