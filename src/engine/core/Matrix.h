#pragma once
// An affine placement in 3D: a 3x3 linear part (rotation and scale, in columns) and a translation,
// as a 3x4 matrix acting on points (x, y, z, 1).
#include "engine/core/Quaternion.h"

namespace tilehost::engine {

struct Matrix3x4 {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    // Scales by `s`, then turns by `r`, then moves by `t`.
    static Matrix3x4 TRS(Vector3 t, Quaternion r, Vector3 s)
    {
        Matrix3x4 out;
        const Vector3 columns[3] = {r.Rotate({s.x, 0, 0}), r.Rotate({0, s.y, 0}), r.Rotate({0, 0, s.z})};
        for (int c = 0; c < 3; ++c) {
            out.m[0][c] = columns[c].x;
            out.m[1][c] = columns[c].y;
            out.m[2][c] = columns[c].z;
        }
        out.m[0][3] = t.x;
        out.m[1][3] = t.y;
        out.m[2][3] = t.z;
        return out;
    }

    // `b` applied first, then `a`.
    friend Matrix3x4 operator*(const Matrix3x4& a, const Matrix3x4& b)
    {
        Matrix3x4 out;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c)
                out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
            out.m[r][3] += a.m[r][3];
        }
        return out;
    }
    friend bool operator==(const Matrix3x4&, const Matrix3x4&) = default;

    Vector3 MultiplyPoint(Vector3 p) const
    {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
};

} // namespace tilehost::engine
