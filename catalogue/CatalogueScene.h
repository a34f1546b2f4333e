#pragma once
// The catalogue's part of the main scene: the data manager and the object reference manager.

namespace Client {
void BuildCatalogueScene();
}  // namespace Client
