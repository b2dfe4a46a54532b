// A SQLite file layer that ends the process at a chosen write: what a kill -9 does to the
// files at that moment (every write before it is in the files, that one and any after are not).
// Writes, syncs, truncations and removals of every file SQLite opens after install() count,
// main file, -wal and journal alike; the shared-memory index does not, as SQLite rebuilds it
// from the -wal.
#pragma once

namespace killing_vfs {

// The exit status of a process ended at its chosen write.
inline constexpr int kKilledStatus = 86;

// Makes the layer SQLite's default; files opened before keep theirs.
void install();
// From now on, ends the process with kKilledStatus just before the nth of them (n >= 1); 0
// counts without ending it.
void arm(int n);
// Stops counting; the writes and syncs counted since arm().
int disarm();

}  // namespace killing_vfs
