#pragma once
// The showroom world's part of the main scene: the loader, the content spawner with its content and
// augmented-reality roots, the impostor manager with its template, and the name tags, with the values
// an editor would set.

// The layer of cars and placeholders: what a tap on the showroom picks.
inline constexpr int kCarLayer = 9;

void BuildShowroomScene();
