// Tessaly worker client — the system's font configuration, read on a thread of its own while the
// application starts.
#pragma once

namespace plat {

// Starts reading the font configuration (its files and caches) on a worker thread; call once, first thing
// in main(). Reading it is a good part of the start-up and needs nothing of the application.
void startLoadingFontConfiguration();
// Waits until that read has finished (nothing to wait for when it was never started). Called before the
// first font look-up.
void waitForFontConfiguration();

} // namespace plat
