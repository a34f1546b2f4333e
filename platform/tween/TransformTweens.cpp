/*
 * Builds tweens of a transform's position, rotation and scale by pairing a getter and a setter
 * with one of three shared builders. Make drives a whole value, Axis one component of a vector,
 * and Punch a swing around the current value. The returned handle is already registered to run and
 * targeted at the transform, and the start value is read when the tween starts, not here.
 */
#include "platform/tween/TransformTweens.h"

namespace engine {

namespace {

// T comes first so that callers name just the value type, as in Make<Vector3>, and the accessor
// types are deduced.
template <typename T, typename Get, typename Set>
Tween Make(Transform* t, Get get, Set set, T end, float duration) {
  return TweenProperty<T>(t, get, set, end, duration);
}

// One axis of a vector property.
template <typename Get, typename Set>
Tween Axis(Transform* t, int axis, Get get, Set set, float end, float duration) {
  return TweenProperty<float>(
      t, [get, axis](Transform& tr) { return get(tr)[axis]; },
      [get, set, axis](Transform& tr, float v) {
        // The whole vector is read again at each step, so the other axes keep what other tweens
        // wrote meanwhile. With (1, 2, 3), axis 1 and v = 5 the transform gets (1, 5, 3).
        Vector3 cur = get(tr);
        cur[axis] = v;
        set(tr, cur);
      },
      end, duration);
}

Vector3 Pos(const Transform& t) { return t.position(); }
void SetPos(Transform& t, const Vector3& v) { t.SetPosition(v); }
Vector3 LocalPos(const Transform& t) { return t.localPosition(); }
void SetLocalPos(Transform& t, const Vector3& v) { t.SetLocalPosition(v); }
Vector3 Scale(const Transform& t) { return t.localScale(); }
void SetScale(Transform& t, const Vector3& v) { t.SetLocalScale(v); }

// TweenPunch takes bare accessors and sets no target, so the guard against a destroyed transform
// and the SetTarget call are made here. A punch writes its captured start plus an offset to all
// three axes, which overrides a single-axis tween of the same property.
template <typename Get, typename Set>
Tween Punch(Transform* t, Get get, Set set, const Vector3& punch, float duration, int vibrato, float elasticity) {
  Ref<Transform> ref(t);
  Tween tw = TweenPunch<Vector3>(
      [ref, get]() {
        Transform* tr = ref.get();
        return tr ? get(*tr) : Vector3{};
      },
      [ref, set](Vector3 v) {
        if (Transform* tr = ref.get()) set(*tr, v);
      },
      punch, duration, vibrato, elasticity);
  tw.SetTarget(t);
  return tw;
}

}  // namespace

Tween TweenMove(Transform* t, const Vector3& end, float duration) {
  return Make<Vector3>(t, Pos, SetPos, end, duration);
}
Tween TweenMoveX(Transform* t, float end, float duration) { return Axis(t, 0, Pos, SetPos, end, duration); }
Tween TweenMoveY(Transform* t, float end, float duration) { return Axis(t, 1, Pos, SetPos, end, duration); }
Tween TweenMoveZ(Transform* t, float end, float duration) { return Axis(t, 2, Pos, SetPos, end, duration); }

Tween TweenLocalMove(Transform* t, const Vector3& end, float duration) {
  return Make<Vector3>(t, LocalPos, SetLocalPos, end, duration);
}
Tween TweenLocalMoveX(Transform* t, float end, float duration) {
  return Axis(t, 0, LocalPos, SetLocalPos, end, duration);
}
Tween TweenLocalMoveY(Transform* t, float end, float duration) {
  return Axis(t, 1, LocalPos, SetLocalPos, end, duration);
}
Tween TweenLocalMoveZ(Transform* t, float end, float duration) {
  return Axis(t, 2, LocalPos, SetLocalPos, end, duration);
}

// Quaternions blend with an unclamped slerp, so a curve that leaves 0..1, such as OutBack, turns
// past the end and comes back.
Tween TweenRotate(Transform* t, const Quaternion& end, float duration) {
  return Make<Quaternion>(
      t, [](Transform& tr) { return tr.rotation(); }, [](Transform& tr, Quaternion q) { tr.SetRotation(q); }, end,
      duration);
}
// The angles become an orientation before the tween exists, so full turns are lost: (0, 360, 0)
// means no turn at all.
Tween TweenRotate(Transform* t, const Vector3& endEuler, float duration) {
  return TweenRotate(t, Quaternion::Euler(endEuler), duration);
}
Tween TweenLocalRotate(Transform* t, const Quaternion& end, float duration) {
  return Make<Quaternion>(
      t, [](Transform& tr) { return tr.localRotation(); }, [](Transform& tr, Quaternion q) { tr.SetLocalRotation(q); },
      end, duration);
}
Tween TweenLocalRotate(Transform* t, const Vector3& endEuler, float duration) {
  return TweenLocalRotate(t, Quaternion::Euler(endEuler), duration);
}
// The three numbers are blended separately: from 350 to 10 an axis turns back through 340 degrees,
// while an end of 370 goes forward by 20.
Tween TweenLocalEulerAngles(Transform* t, const Vector3& endEuler, float duration) {
  return Make<Vector3>(
      t, [](Transform& tr) { return tr.localEulerAngles(); },
      [](Transform& tr, Vector3 e) { tr.SetLocalEulerAngles(e); }, endEuler, duration);
}

Tween TweenScale(Transform* t, const Vector3& end, float duration) {
  return Make<Vector3>(t, Scale, SetScale, end, duration);
}
// With SetRelative the number is added to each axis, not multiplied: (1, 2, 3) and 1 end at (2, 3,
// 4).
Tween TweenScale(Transform* t, float end, float duration) { return TweenScale(t, Vector3(end, end, end), duration); }
Tween TweenScaleX(Transform* t, float end, float duration) { return Axis(t, 0, Scale, SetScale, end, duration); }
Tween TweenScaleY(Transform* t, float end, float duration) { return Axis(t, 1, Scale, SetScale, end, duration); }
Tween TweenScaleZ(Transform* t, float end, float duration) { return Axis(t, 2, Scale, SetScale, end, duration); }

Tween TweenPunchPosition(Transform* t, const Vector3& punch, float duration, int vibrato, float elasticity) {
  return Punch(t, LocalPos, SetLocalPos, punch, duration, vibrato, elasticity);
}
Tween TweenPunchScale(Transform* t, const Vector3& punch, float duration, int vibrato, float elasticity) {
  return Punch(t, Scale, SetScale, punch, duration, vibrato, elasticity);
}
// The swing is added to Euler angles, so punch is in degrees per axis and not a quaternion.
Tween TweenPunchRotation(Transform* t, const Vector3& punch, float duration, int vibrato, float elasticity) {
  return Punch(
      t, [](const Transform& tr) { return tr.localEulerAngles(); },
      [](Transform& tr, const Vector3& e) { tr.SetLocalEulerAngles(e); }, punch, duration, vibrato, elasticity);
}

}  // namespace engine
