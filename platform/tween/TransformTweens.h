#pragma once
// Tweens of a transform's pose, targeted at the transform (KillTweensOf(transform) stops them; a
// destroyed transform stops them quietly). Move and rotate work in world space, the Local forms in
// the parent's space; scale is always local. Single-axis forms leave the other axes free, so
// several of them can run on one transform at once.
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

namespace engine {

Tween TweenMove(Transform* t, const Vector3& end, float duration);
Tween TweenMoveX(Transform* t, float end, float duration);
Tween TweenMoveY(Transform* t, float end, float duration);
Tween TweenMoveZ(Transform* t, float end, float duration);
Tween TweenLocalMove(Transform* t, const Vector3& end, float duration);
Tween TweenLocalMoveX(Transform* t, float end, float duration);
Tween TweenLocalMoveY(Transform* t, float end, float duration);
Tween TweenLocalMoveZ(Transform* t, float end, float duration);

// Rotations take the shortest way (spherical interpolation).
Tween TweenRotate(Transform* t, const Quaternion& end, float duration);
Tween TweenRotate(Transform* t, const Vector3& endEuler, float duration);
Tween TweenLocalRotate(Transform* t, const Quaternion& end, float duration);
Tween TweenLocalRotate(Transform* t, const Vector3& endEuler, float duration);
// Interpolates the local Euler angles themselves, from the current ones (each in 0..360): a turn
// of 180 degrees or more goes the way the numbers say.
Tween TweenLocalEulerAngles(Transform* t, const Vector3& endEuler, float duration);

Tween TweenScale(Transform* t, const Vector3& end, float duration);
Tween TweenScale(Transform* t, float end, float duration);
Tween TweenScaleX(Transform* t, float end, float duration);
Tween TweenScaleY(Transform* t, float end, float duration);
Tween TweenScaleZ(Transform* t, float end, float duration);

// Punches of the local position, local scale and local Euler angles (see TweenPunch).
Tween TweenPunchPosition(Transform* t, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1);
Tween TweenPunchScale(Transform* t, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1);
Tween TweenPunchRotation(Transform* t, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1);

}  // namespace engine
