#pragma once
// Rotations: a unit quaternion, and Euler angles in degrees as scenes and scripts give them.
// Euler angles (x, y, z) turn a point about z first, then about x, then about y, each about the
// parent's fixed axes; a positive angle about z turns x towards y (anticlockwise on screen).
#include "engine/core/Vector.h"

namespace tilehost::engine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    static Quaternion Euler(Vector3 degrees);
    // The Euler angles of this rotation, each in [0, 360); x is kept within [-90, 90] (as 270..360
    // and 0..90), and z is 0 where x is ±90 and y alone is left to tell the rotations apart.
    Vector3 EulerAngles() const;

    // The rotation `b` followed by `a`.
    friend Quaternion operator*(Quaternion a, Quaternion b)
    {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend bool operator==(Quaternion a, Quaternion b) = default;
    bool IsIdentity() const { return x == 0 && y == 0 && z == 0 && w == 1; }

    // The inverse of a unit quaternion.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    float Dot(Quaternion o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    // Scaled to unit length (left as it is when within 1e-6 of it); false, and unchanged, when it
    // has no length or is not finite.
    bool Normalize();
    Vector3 Rotate(Vector3 v) const;
};

// Each angle brought into [0, 360).
float NormalizedDegrees(float degrees);

} // namespace tilehost::engine
