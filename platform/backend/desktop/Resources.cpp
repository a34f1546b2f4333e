/*
 * Finds embedded blobs by a linear name search over the table from EmbeddedBlobs, and picks the
 * font folder at run time.
 */
#include "platform/backend/desktop/Resources.h"

#include <cstdlib>

namespace engine::desktop {

// end points one past the last byte, so a blob's size is end - data.
struct EmbeddedBlob {
  const char* name;
  const uint8_t* data;
  const uint8_t* end;
};
const EmbeddedBlob* EmbeddedBlobs(size_t& count);

BlobView FindBlob(std::string_view name) {
  size_t count = 0;
  const EmbeddedBlob* blobs = EmbeddedBlobs(count);
  for (size_t i = 0; i < count; ++i) {
    if (name == blobs[i].name) return {blobs[i].data, static_cast<size_t>(blobs[i].end - blobs[i].data)};
  }
  return {};
}

const char* FontFolder() {
  // An installed application points VELLMORA_FONTS at its resource folder.
  if (const char* env = std::getenv("VELLMORA_FONTS"); env && *env) return env;
  return VELLMORA_FONT_DIR;
}

}  // namespace engine::desktop
