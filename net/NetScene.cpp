/*
 * Creates the "Network" object with queue and manager; the pacing can be set after AddComponent
 * because Pump and HandleQueue read it on each use.
 */
#include "net/NetScene.h"

#include "net/EventManager.h"
#include "net/NetworkingManager.h"
#include "platform/core/GameObject.h"

namespace Base::Networking {

void BuildNetScene(float queueSolveSpeed, float maxConcurrentEvents) {
  auto* network = engine::GameObject::Create("Network");
  auto* queue = network->AddComponent<EventManager>();
  queue->queueSolveSpeed = queueSolveSpeed;
  queue->maxConcurrentEvents = maxConcurrentEvents;
  network->AddComponent<Client::NetworkingManager>();
}

}  // namespace Base::Networking
