#pragma once
// The configurator's managers of the main scene.
void BuildConfiguratorScene();
