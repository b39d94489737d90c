// Builds a store from CSV files: make_sample_store <store> <csv>...
// The store is built beside its final name and moved there only when the
// import succeeded, so that a failed build leaves no half store behind.
#include "process_store.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <store> <csv file>...\n", argv[0]);
        return 2;
    }
    std::string store = argv[1];
    std::string building = store + ".building";
    std::error_code error;
    std::filesystem::remove(building, error);
    std::vector<const char *> csv_paths(argv + 2, argv + argc);
    if (ImportProcessData(building.c_str(), csv_paths.data(),
                          static_cast<int32_t>(csv_paths.size()), nullptr, nullptr) != 1) {
        std::fprintf(stderr, "%s: %s\n", argv[0], GetStoreError());
        return 1;
    }
    std::filesystem::rename(building, store, error);
    if (error) {
        std::fprintf(stderr, "%s: cannot move the store to '%s': %s\n", argv[0], store.c_str(),
                     error.message().c_str());
        return 1;
    }
    return 0;
}
