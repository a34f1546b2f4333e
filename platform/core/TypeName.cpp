/*
 * Turns the compiler's mangled type names into readable ones and can cut them down to their last
 * part.
 */
#include "platform/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string QualifiedTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so std::free has to release it.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::string SimpleTypeName(const std::type_info& type) {
  std::string full = QualifiedTypeName(type);
  // Template arguments are not part of the simple name's search for "::".
  size_t end = full.find('<');
  // For "a::B<c::D>" the backward search starts at the '<' and finds the first "::", which gives
  // "B<c::D>".
  size_t pos = full.rfind("::", end == std::string::npos ? std::string::npos : end);
  return pos == std::string::npos ? full : full.substr(pos + 2);
}

}  // namespace engine
