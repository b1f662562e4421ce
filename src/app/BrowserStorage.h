#pragma once
// The data folder in a browser page lives in memory, mirrored to the
// browser's storage by the page (web/shell.html mounts it and loads it before
// the program starts). PersistDataFolder() asks the page to write it back; elsewhere it
// does nothing.

namespace app {

/// After a file of the data folder was written.
void PersistDataFolder();

}  // namespace app
