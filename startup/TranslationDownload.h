#pragma once
// The translation download of the start-up: every package the backend lists in its translation
// manifest is fetched and handed to the localisation, in the order of the list whatever order the
// downloads finish in; once every package has arrived or failed, the language is picked and the
// start-up cover lifts. A manifest that cannot be had, or is not a list of names, counts as an empty
// list, so the cover always lifts.
#include "platform/core/Component.h"

namespace Platform {

// Each package is requested once the one before it is queued. Belongs to the host: callbacks that
// arrive after the host is gone do nothing.
void DownloadTranslations(engine::Component* host);

}  // namespace Platform
