/*
 * Declares a node in a hierarchy that stores its pose relative to its parent and offers
 * world-space views of it. The fields hold only the local position, rotation and scale; the inline
 * direction, axis and matrix helpers are built on rotation() and localToWorldMatrix(). A change of
 * pose shows as a new version() number, so a user can compare numbers instead of poses, and code
 * here that writes the fields past the setters has to call Touch().
 */
#pragma once
// Position, rotation and scale of a game object relative to its parent. Left-handed, y up, z forward.
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace engine {

class Transform : public Component {
  ENGINE_COMPONENT(Transform)
 public:
  Transform* parent() const;
  // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int index) const;
  std::vector<Transform*> children() const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  Transform* Find(const std::string& pathOrName) const;  // "a/b/c" among descendants
  Transform* root() const;
  bool IsChildOf(const Transform* other) const;

  // These references point at the live fields and show later changes; copy the value to keep an
  // old pose.
  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  // Only the quaternion is stored, so localEulerAngles() may give back other angles that describe
  // the same rotation.
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  // Rotating a unit axis keeps its length, so scale plays no part in these three.
  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  Matrix4x4 localToWorldMatrix() const;
  // Inverts the matrix on every call, so keep the result when converting many points. A zero scale
  // on an axis leaves nothing to invert.
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  // Undoes TransformDirection with the inverse rotation alone; position and scale do not enter.
  Vector3 InverseTransformDirection(const Vector3& d) const { return rotation().inverse() * d; }
  Vector3 TransformVector(const Vector3& v) const;

  void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3::up());
  void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up()) {
    // A null target leaves the rotation as it is.
    if (target) LookAt(target->position(), worldUp);
  }
  void Translate(const Vector3& delta, bool worldSpace = false);
  void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);

  // Bumped whenever this transform or one of its ancestors moves (renderers mirror on change).
  uint64_t version() const;

  // The fields are handed out without the setters, so Touch() has to follow; it runs even when the
  // visitor only reads.
  void VisitFields(Fields& f) override {
    f("localPosition", localPosition_)("localRotation", localRotation_)("localScale", localScale_);
    Touch();
  }

 private:
  void Touch();
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  uint64_t version_ = 1;
};

}  // namespace engine
