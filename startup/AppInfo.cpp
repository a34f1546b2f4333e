/*
 * Returns the version text set at build time, or an empty one.
 */
#include "startup/AppInfo.h"

namespace Client {

std::string AppInfo::Version() {
#ifdef VELLMORA_VERSION
  return VELLMORA_VERSION;
#else
  return "";
#endif
}

}  // namespace Client
