// The hidden files that an import of a new store leaves beside its path
// when it is killed (.NAME.importing-PID-N and its -wal, -shm and -journal),
// removed by the next import of a new store there.
#ifndef ZEP_STALE_IMPORTS_H
#define ZEP_STALE_IMPORTS_H

#include <string>

namespace zep_store {

// The hidden name that begins the files of an import of a new store at
// `store_path`: ".NAME.importing-".
std::string import_file_prefix(const std::string &store_path);

// Removes the files of earlier imports of a new store at `store_path` whose
// process is gone on this machine and which have not changed for a minute:
// an import running at the same time, here or (with a process id of another
// machine) on a shared folder, keeps its files. Fails nothing: a file that
// cannot be removed stays.
void remove_stale_imports(const std::string &store_path);

} // namespace zep_store

#endif
