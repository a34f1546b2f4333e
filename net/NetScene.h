#pragma once
// The networking subsystem's part of the main scene: the request queue and the networking manager
// on one object.

namespace Base::Networking {
// The queue's pacing comes from the deployment settings: seconds between pump runs and requests in
// flight.
void BuildNetScene(float queueSolveSpeed, float maxConcurrentEvents);
}  // namespace Base::Networking
