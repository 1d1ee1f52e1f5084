/*
 * Implements vector and quaternion helpers: building rotations from axes, Euler angles or
 * directions, turning them back into angles, and blending them. Angles are degrees at the
 * interface and radians inside. Near-zero lengths and rounding errors are caught before a division
 * or acos could yield NaN, mostly by falling back to 0 or the identity.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cstdio>

namespace engine {

float angle(vec3 a, vec3 b) {
  float d = std::sqrt(a.sqr_magnitude() * b.sqr_magnitude());
  if (d < 1e-15f) return 0;
  // Rounding can push the quotient slightly past 1, where acos returns NaN; hence the clamp.
  return std::acos(mathf::clamp(dot(a, b) / d, -1.0f, 1.0f)) * rad2deg;
}

std::string to_string(vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
  return buf;
}

// A quaternion stores half the angle: 90 degrees about y gives about (0, 0.707, 0, 0.707).
quat quat::angle_axis(float deg, vec3 axis) {
  vec3 n = axis.normalized();
  float h = deg * deg2rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

quat quat::euler(float x_deg, float y_deg, float z_deg) {
  // The rightmost factor acts on a vector first, so the order is z, then x, then y. euler_angles
  // relies on this same order.
  return angle_axis(y_deg, vec3::up()) * angle_axis(x_deg, vec3::right()) *
         angle_axis(z_deg, vec3::forward());
}

quat quat::normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-12f) return identity();
  return {x / m, y / m, z / m, w / m};
}

vec3 quat::operator*(vec3 v) const {
  // v' = v + 2w (q x v) + 2 q x (q x v)
  vec3 q{x, y, z};
  vec3 t = cross(q, v) * 2.0f;
  return v + t * w + cross(q, t);
}

vec3 quat::euler_angles() const {
  // Rotation matrix entries of R = Ry * Rx * Rz.
  quat q = normalized();
  float m02 = 2 * (q.x * q.z + q.w * q.y);
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float m10 = 2 * (q.x * q.y + q.w * q.z);
  float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
  float m20 = 2 * (q.x * q.z - q.w * q.y);
  // In this rotation order -m12 is the sine of the x angle.
  float sx = mathf::clamp(-m12, -1.0f, 1.0f);
  float ex = std::asin(sx);
  float ey, ez;
  if (std::fabs(sx) < 0.99999f) {
    // Both arguments of each atan2 carry the factor cos(x), which cancels out. Near 90 degrees it
    // approaches 0 and the quotients turn to noise, hence the other branch.
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {  // looking straight up or down: put the whole turn into y
    ey = std::atan2(-m20, m00);
    ez = 0;
  }
  return {mathf::repeat_degrees(ex * rad2deg), mathf::repeat_degrees(ey * rad2deg),
          mathf::repeat_degrees(ez * rad2deg)};
}

quat quat::look_rotation(vec3 forward, vec3 up) {
  vec3 f = forward.normalized();
  if (f.sqr_magnitude() < 1e-12f) return identity();
  vec3 r = cross(up, f);
  if (r.sqr_magnitude() < 1e-12f) {
    // forward parallel to up: pick any right axis perpendicular to forward
    r = cross(vec3::forward(), f);
    // Reached when forward and up both lie along the z axis.
    if (r.sqr_magnitude() < 1e-12f) r = vec3::right();
  }
  r = r.normalized();
  vec3 u = cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  quat q;
  // The trace equals 4w² - 1, so w is large enough to divide by here. The other branches start
  // from the largest of x, y and z, which keeps s away from 0. The identity has trace 3, giving s
  // = 4 and w = 1.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

quat quat::from_to_rotation(vec3 from, vec3 to) {
  vec3 a = from.normalized(), b = to.normalized();
  float d = dot(a, b);
  if (d > 0.999999f) return identity();
  // For opposite vectors both the cross product and 1 + d vanish, so a half turn about some
  // perpendicular axis is used.
  if (d < -0.999999f) {
    vec3 axis = cross(vec3::right(), a);
    if (axis.sqr_magnitude() < 1e-6f) axis = cross(vec3::up(), a);
    return angle_axis(180.0f, axis);
  }
  vec3 c = cross(a, b);
  // Normalizing (a x b, 1 + d) halves the angle without trigonometry: at 90 degrees both parts
  // have length 1 and become 0.707.
  return quat{c.x, c.y, c.z, 1 + d}.normalized();
}

float angle(const quat& a, const quat& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0f * std::acos(std::min(d, 1.0f)) * rad2deg;
}

quat slerp(const quat& a, const quat& b0, float t) {
  t = mathf::clamp01(t);
  quat b = b0;
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // Flipping b keeps its rotation but makes the blend take the shorter way round.
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // For nearly equal rotations sin(th) is close to 0, so a normalized linear blend replaces the
  // division below.
  if (d > 0.9995f) {
    return quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}.normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

namespace mathf {
float repeat_degrees(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;  // fmod of a tiny negative can round up to 360
  // Snap values that are 360 within float noise back to 0 so 350 reads 350, not 349.99998.
  if (r > 359.9999f) r = 0;
  return r;
}
// Signed shortest turn from a to b, above -180 and up to 180: from 350 to 10 it is 20, from 10 to
// 350 it is -20.
float delta_angle(float a, float b) {
  float d = repeat_degrees(b - a);
  return d > 180.0f ? d - 360.0f : d;
}
float move_towards(float current, float target, float max_delta) {
  // Returning target itself prevents overshoot and lets callers compare for arrival exactly.
  if (std::fabs(target - current) <= max_delta) return target;
  return current + (target > current ? max_delta : -max_delta);
}
}  // namespace mathf

}  // namespace engine
