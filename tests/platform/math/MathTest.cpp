/*
 * Checks that a matrix composed from translation, rotation and scale can be taken apart into the
 * same three parts.
 */
#include <gtest/gtest.h>

#include "platform/math/Math.h"

using namespace engine;

TEST(Matrix4x4, DecomposeGivesBackWhatTRSComposed) {
  struct Case {
    Vector3 t;
    Quaternion r;
    Vector3 s;
  } cases[] = {
      {{0, 0, 0}, Quaternion::identity(), {1, 1, 1}},
      {{1.5f, -2, 30}, Quaternion::Euler(10, 200, -35), {2, 0.5f, 3}},
      {{0, 1, 0}, Quaternion::Euler(0, 180, 0), {1, 1, 1}},   // trace below zero
      {{-4, 0, 2}, Quaternion::Euler(90, 0, 0), {-1, 1, 1}},  // mirrored frame
  };
  for (const auto& c : cases) {
    Vector3 t, s;
    Quaternion r;
    Matrix4x4::TRS(c.t, c.r, c.s).Decompose(t, r, s);
    // Composing and decomposing both round, so the parts are compared within a tolerance.
    EXPECT_LT((t - c.t).magnitude(), 1e-4f) << ToString(c.t);
    EXPECT_LT((s - c.s).magnitude(), 1e-4f) << ToString(c.s);
    // Compared by angle, since q and -q are the same rotation.
    EXPECT_LT(Quaternion::Angle(r, c.r), 0.05f) << ToString(c.r);
  }
  // A frame without extent on an axis has no rotation to give.
  Vector3 t, s;
  Quaternion r;
  Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 45, 0), {1, 0, 1}).Decompose(t, r, s);
  // The zero y scale loses an axis; identity is returned, yet the translation survives.
  EXPECT_EQ(r, Quaternion::identity());
  EXPECT_LT((t - Vector3{1, 2, 3}).magnitude(), 1e-5f);
}
