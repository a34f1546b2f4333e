#include "interaction/OrientationReference.h"

#include "platform/core/Transform.h"

void OrientationReference::GetOrientation(float& horizontal, float& verticalOut, float& heigthOut) const {
  engine::Vector3 f = transform()->forward();
  f.y = 0;
  f = f.normalized();
  const float pi = std::numbers::pi_v<float>;
  if (f == engine::Vector3::zero()) {
    // A marker facing straight up or down has no heading: the default view along world forward.
    horizontal = pi;
  } else {
    const float t = (1 + engine::Vector3::Dot(f, engine::Vector3::forward())) / 2;
    horizontal = t * (f.x > 0 ? -pi : pi);
  }
  verticalOut = vertical;
  heigthOut = heigth;
}
