#pragma once
// The showroom world's component types that content bundles name.

// Registers NameTag, Teleport, AudioSourceToggle, CustomVideoPlayer and the engine's VideoPlayer
// with the component registry. Safe to call more than once.
void RegisterShowroomComponents();
