#pragma once
// Vectors, rotations and the engine's angle conventions.
//
// Space: +X right, +Y up, +Z forward. Euler angles are degrees, applied z first, then x, then y
// (rotation = Ry * Rx * Rz). Positive x pitches the forward axis down, positive y turns it toward +X.
// Euler angles read back each lie in [0, 360).
#include <cmath>
#include <string>

namespace engine {

inline constexpr float deg2rad = 0.017453292519943295f;
inline constexpr float rad2deg = 57.29577951308232f;

struct vec3 {
  float x = 0, y = 0, z = 0;

  constexpr vec3() = default;
  constexpr vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr vec3 zero() { return {0, 0, 0}; }
  static constexpr vec3 one() { return {1, 1, 1}; }
  static constexpr vec3 up() { return {0, 1, 0}; }
  static constexpr vec3 down() { return {0, -1, 0}; }
  static constexpr vec3 forward() { return {0, 0, 1}; }
  static constexpr vec3 back() { return {0, 0, -1}; }
  static constexpr vec3 right() { return {1, 0, 0}; }
  static constexpr vec3 left() { return {-1, 0, 0}; }

  constexpr vec3 operator+(vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr vec3 operator-(vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr vec3 operator-() const { return {-x, -y, -z}; }
  constexpr vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr vec3& operator+=(vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr vec3& operator-=(vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const vec3&) const = default;

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqr_magnitude() const { return x * x + y * y + z * z; }
  /// Unit vector along this one; the zero vector for (near) zero length.
  vec3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : zero();
  }
  bool is_finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

constexpr vec3 operator*(float s, vec3 v) { return v * s; }
constexpr float dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr vec3 cross(vec3 a, vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr vec3 scale(vec3 a, vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(vec3 a, vec3 b) { return (a - b).magnitude(); }
constexpr vec3 lerp(vec3 a, vec3 b, float t) { return a + (b - a) * t; }
/// Angle between two vectors in degrees, in [0, 180].
float angle(vec3 a, vec3 b);
std::string to_string(vec3 v);

struct quat {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr quat() = default;
  constexpr quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr quat identity() { return {0, 0, 0, 1}; }

  /// Rotation from Euler degrees, z first, then x, then y.
  static quat euler(float x_deg, float y_deg, float z_deg);
  static quat euler(vec3 deg) { return euler(deg.x, deg.y, deg.z); }
  /// Rotation of `deg` degrees about `axis` (normalised here).
  static quat angle_axis(float deg, vec3 axis);
  /// Forward along `forward`, `up` as near to up as it can be; identity for a zero forward.
  static quat look_rotation(vec3 forward, vec3 up = vec3::up());
  /// Shortest rotation carrying direction `from` onto direction `to`.
  static quat from_to_rotation(vec3 from, vec3 to);

  /// Euler degrees of this rotation, each in [0, 360).
  vec3 euler_angles() const;
  quat inverse() const { return {-x, -y, -z, w}; }
  quat normalized() const;

  quat operator*(const quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  vec3 operator*(vec3 v) const;
  constexpr bool operator==(const quat&) const = default;
  bool is_finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
};

/// Angle in degrees between two rotations.
float angle(const quat& a, const quat& b);
quat slerp(const quat& a, const quat& b, float t);

namespace mathf {
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
inline int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
/// Wraps degrees into [0, 360).
float repeat_degrees(float deg);
/// Signed shortest difference b - a in degrees, in (-180, 180].
float delta_angle(float a, float b);
float move_towards(float current, float target, float max_delta);
}  // namespace mathf

}  // namespace engine
