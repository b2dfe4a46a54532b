// --export, --import and --export-csv: the player's data in and out of the data folder, run
// instead of the game (the folder's lock is held, so no game runs on it meanwhile).
#pragma once

#include "app/main/Options.h"

namespace velomind {

// Whether the options ask for one of them.
bool wantsDataCommand(const Options& options);
// Runs it; one line says what was done or what went wrong. The exit status.
int runDataCommand(const Options& options);

}  // namespace velomind
