// Tessaly worker client — the system's font configuration, loaded while the application starts.
#pragma once

namespace plat {

// Starts loading the font configuration (the configuration files' rules and the list of installed fonts: the
// first cost of any text, several milliseconds) on a thread of its own, so that it goes on while the
// application object and its platform are set up. Called first in main(); later calls do nothing.
void startLoadingFontConfiguration();

// Returns once that load has finished; at once when it was never started. Called before the first use of
// the font database, which would otherwise load the same configuration a second time beside it.
void waitForFontConfiguration();

} // namespace plat
