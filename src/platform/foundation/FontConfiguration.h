// Tessaly worker client — the system's font configuration, loaded while the application starts.
#pragma once

namespace plat {

// Loads the font configuration (the configuration files' rules and the list of installed fonts: the first cost
// of any text, several milliseconds) on a thread of its own, beside the last of the application object's set-up
// and what main() does before the first text. The thread starts from inside the application object's
// constructor, after that has set the process's locale from the environment: glibc's setlocale() may not run
// beside any other thread, and the configuration's reader uses the locale (number parsing, character classes).
// Call in main() before the application object is made; with one already made the thread starts at once.
// Later calls do nothing.
void loadFontConfigurationWhileApplicationStarts();

// Returns once that load has finished and its thread has ended; at once when it was never started. Called
// before the first use of the font database, which would otherwise load the same configuration a second time
// beside it.
void waitForFontConfiguration();

} // namespace plat
