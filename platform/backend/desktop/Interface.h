#pragma once
// Draws the engine's interface tree (every active root canvas, lowest sorting order first) into
// the overlay: images, raw images, gradients, texts with their rich-text runs, clipped by masks
// and scroll viewports, faded by canvas groups. Positions come from the same layout the headless
// runs compute, converted to screen pixels by each canvas's scale factor.
namespace engine::desktop {

class Overlay;

// Records the tree's drawing between the overlay's Begin and End. Returns the number of root
// canvases drawn.
int DrawInterface(Overlay& overlay);

}  // namespace engine::desktop
