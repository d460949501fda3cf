// Tessaly worker client — the system's font configuration, read on a thread of its own while the
// application starts.
#pragma once

namespace plat {

// Starts reading the font configuration (its files and caches) on a worker thread; call once, first thing
// in main(). Reading it is a good part of the start-up and needs nothing of the application; the font
// database, loaded at the first text drawn, then finds it read (fontconfig's own start is safe to call
// from two threads: a second caller waits for or drops a duplicate).
void startLoadingFontConfiguration();

} // namespace plat
