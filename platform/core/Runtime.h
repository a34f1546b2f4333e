#pragma once
// Internal bookkeeping shared by the object model, the scene manager and the player.
#include <cstdint>

namespace engine {

class Component;
class GameObject;
class Object;
class Scene;

namespace runtime {
// Per-frame step lists.
void RegisterSteps(Component* c);
void UnregisterSteps(Component* c);
void QueueStart(Component* c);
void StopRoutinesOf(Component* c);
// End-of-frame destruction.
void QueueDestroy(Object* obj, float delaySeconds);
// Creation-step batching.
bool BatchOpen();
void DeferLife(Component* c);
// Brings a component's awake / enabled state in line with its object and flag.
void UpdateLife(Component* c);
// The scene that new root objects go to while a builder runs.
void SetBuildTarget(Scene* s);
Scene* BuildTarget();
void ResetObjects();
}  // namespace runtime

}  // namespace engine
