#pragma once
// Readable names of C++ types: "Platform::PlatformManager" and its simple form "PlatformManager".
#include <string>
#include <typeinfo>

namespace engine {
std::string QualifiedTypeName(const std::type_info& type);
// The name without namespaces or enclosing classes.
std::string SimpleTypeName(const std::type_info& type);
}  // namespace engine
