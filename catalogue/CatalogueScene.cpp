/*
 * Creates one object, "Data", that carries both the data manager and the object reference manager.
 */
#include "catalogue/CatalogueScene.h"

#include "catalogue/DataManager.h"
#include "catalogue/ObjectReferences.h"
#include "platform/core/GameObject.h"

namespace Client {

void BuildCatalogueScene() {
  auto* data = engine::GameObject::Create("Data");
  data->AddComponent<DataManager>();
  data->AddComponent<ReferenceManager>();
}

}  // namespace Client
