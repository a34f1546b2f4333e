#pragma once
// The objects of augmented reality in the main scene: the AR manager, the AR content (where the
// lent car stands, the placement indicator, a light), and the rig with the two back-ends' camera
// sets (plane framework and instant tracking), each with its device camera and camera image.
void BuildARScene();
