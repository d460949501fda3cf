// Tessaly worker client — the photo library's folder from the settings.
#pragma once

// Points the photo library at the folder of the "photos/library_dir" setting (a relative one is looked for
// from the working folder, then upwards from the program's folder), unless someone (a test) chose another
// folder already.
void usePhotoLibrarySetting();
