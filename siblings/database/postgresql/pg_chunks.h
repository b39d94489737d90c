// A selection from a server store cut into chunks: the runs of its
// subgroups in selection order, each of a fixed number of subgroups but the
// last, each read as one row of arrays by a query of its own, so that the
// server reads several chunks side by side while the caller takes one.
#ifndef ZEP_PG_CHUNKS_H
#define ZEP_PG_CHUNKS_H

#include "pg_reader_pool.h"
#include "store_rows.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zep_store {

// A subgroup's place in selection order.
struct SubgroupKey {
    int64_t interval_key = 0;
    std::string recorded_at;
    int64_t subgroup_id = 0;
};

// The chunks of one characteristic's selection: where each begins (after
// which subgroup in selection order), found by the server a batch of chunks
// at a time, the next batch asked for as soon as one comes.
class ChunkEnds {
public:
    ChunkEnds(ReaderPool &pool, int32_t characteristic_id, SubgroupKey before_first,
              int64_t chunk_subgroups);

    int32_t characteristic_id() const { return characteristic_id_; }
    int64_t chunk_subgroups() const { return chunk_subgroups_; }
    // The subgroup after which chunk `index` begins; null when the selection
    // has no such chunk.
    const SubgroupKey *before_chunk(std::size_t index);

private:
    void ask_after(const SubgroupKey &key);
    void take_batch();

    ReaderPool &pool_;
    ReaderPool::Ticket batch_; // the batch asked for
    int32_t characteristic_id_;
    SubgroupKey before_first_;
    int64_t chunk_subgroups_;
    std::deque<SubgroupKey> ends_; // the last subgroup of each chunk known
    int64_t batch_ends_;           // the ends that the query asked for finds
    bool complete_ = false;
};

// The parameters of a chunk's query: the characteristic, the subgroup after
// which the chunk begins, its number of subgroups.
Parameters chunk_parameters(const ChunkEnds &ends, const SubgroupKey &before);

// Chunks asked for in order with the query `sql`, at most `ahead` of them
// at once; the first at once.
class ChunkQueue {
public:
    ChunkQueue(ReaderPool &pool, ChunkEnds &ends, const char *sql, std::size_t ahead);

    // The next chunk's row of arrays; false after the last chunk.
    bool take(std::optional<Result> &chunk);
    // Asks for as many chunks ahead as it may.
    void read_ahead() { ask_ahead(ahead_); }

private:
    void ask_ahead(std::size_t most);

    ReaderPool &pool_;
    ChunkEnds &ends_;
    const char *sql_;
    std::size_t ahead_;
    std::size_t asked_ = 0;
    std::deque<ReaderPool::Ticket> waiting_;
};

} // namespace zep_store

#endif
