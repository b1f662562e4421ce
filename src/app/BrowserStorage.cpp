#include "app/BrowserStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace app {

void PersistDataFolder() {
#ifdef __EMSCRIPTEN__
  // Only the page defines it: the node build has the host's files.
  EM_ASM({
    if (Module.persistData) Module.persistData();
  });
#endif
}

}  // namespace app
