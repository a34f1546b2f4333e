#pragma once
// The catalogue's component types that content bundles name.
#include <string>

namespace Client {

// Registers Car, CarConfiguration and ObjectReference with the component registry. Safe to call
// more than once.
void RegisterCatalogueComponents();

// Loads a car model's bundle and runs the authoring check of every CarConfiguration in it.
// Exit code: 0 when every configuration is valid, 1 when one reported errors, 2 when the file is
// not a car bundle (not readable, no template, no CarConfiguration).
int ValidateCarBundle(const std::string& path);

}  // namespace Client
