#pragma once
// The configurator's managers of the main scene: the paint configurator of the showroom, the
// configurator mode and its camera rig in the configurator's camera set.
void BuildConfiguratorScene();
