/*
 * Cuts one characteristic's subgroups into chunks by keyset paging and keeps chunk queries running
 * ahead of the caller. ChunkEnds has the server find the last subgroup of each full chunk, and
 * each such key serves as the exclusive lower bound of the next chunk. ChunkQueue turns those
 * bounds into queries on the reader pool and hands their results back in the order asked. A queue
 * only looks bounds up by index and consumes none, so several queues can walk the same ChunkEnds.
 */
#include "pg_chunks.h"

#include <algorithm>
#include <utility>

namespace zep_store {

namespace {

// Chunk ends found by one query: few at first, so that the first chunks
// can be asked for soon, then more.
constexpr int64_t first_batch_ends = 2;
constexpr int64_t most_batch_ends = 32;

// The last subgroups of the next $6 chunks of $5 + 1 subgroups each of
// characteristic $1 after the subgroup ($2, $3, $4) in selection order: each
// the $5 + 1st after the one before, found in the index in selection order.
constexpr const char *chunk_ends_sql = R"sql(
WITH RECURSIVE chunk_end (chunk, interval_key, recorded_at, subgroup_id) AS (
    SELECT 1, first_end.* FROM (
        SELECT s.interval_key, s.recorded_at, s.subgroup_id FROM subgroup s
        WHERE s.characteristic_id = $1
          AND (s.interval_key, s.recorded_at, s.subgroup_id) > ($2, $3, $4)
        ORDER BY s.interval_key, s.recorded_at, s.subgroup_id OFFSET $5 LIMIT 1) first_end
  UNION ALL
    SELECT e.chunk + 1, next_end.* FROM chunk_end e, LATERAL (
        SELECT s.interval_key, s.recorded_at, s.subgroup_id FROM subgroup s
        WHERE s.characteristic_id = $1
          AND (s.interval_key, s.recorded_at, s.subgroup_id)
              > (e.interval_key, e.recorded_at, e.subgroup_id)
        ORDER BY s.interval_key, s.recorded_at, s.subgroup_id OFFSET $5 LIMIT 1) next_end
    WHERE e.chunk < $6)
SELECT interval_key, recorded_at, subgroup_id FROM chunk_end)sql";

Parameters key_parameters(int32_t characteristic_id, const SubgroupKey &key)
{
    // The explicit types choose one overload of add: a plain int32_t converts equally well to
    // int64_t and double, and a std::string to a string_view and an optional one.
    return Parameters()
        .add(int64_t{characteristic_id})
        .add(key.interval_key)
        .add(std::string_view(key.recorded_at))
        .add(key.subgroup_id);
}

} // namespace

ChunkEnds::ChunkEnds(ReaderPool &pool, int32_t characteristic_id, SubgroupKey before_first,
                     int64_t chunk_subgroups)
    : pool_(pool), characteristic_id_(characteristic_id), before_first_(std::move(before_first)),
      chunk_subgroups_(chunk_subgroups), batch_ends_(first_batch_ends)
{
    ask_after(before_first_);
}

// Chunk 0 needs no query; later ones wait for batches until the end is known. With 7 subgroups in
// chunks of 3 the ends are the 3rd and 6th, so index 2 gives the 6th and index 3 gives null. The
// pointer stays valid as more ends come, since appending to a deque moves no element.
const SubgroupKey *ChunkEnds::before_chunk(std::size_t index)
{
    if (index == 0) {
        return &before_first_;
    }
    while (ends_.size() < index && !complete_) {
        take_batch();
    }
    return ends_.size() >= index ? &ends_[index - 1] : nullptr;
}

void ChunkEnds::ask_after(const SubgroupKey &key)
{
    batch_ = pool_.ask(
        chunk_ends_sql,
        key_parameters(characteristic_id_, key).add(chunk_subgroups_ - 1).add(batch_ends_));
}

void ChunkEnds::take_batch()
{
    const Result batch = pool_.take(batch_);
    for (int row = 0; row < batch.rows(); ++row) {
        ends_.push_back(
            {batch.integer(row, 0), std::string(batch.text(row, 1)), batch.integer(row, 2)});
    }
    // Compared before batch_ends_ grows, as it must be the number this batch asked for. Fewer rows
    // than that mean no full chunk is left; otherwise the next batch is asked for at once, with 2,
    // 4, 8, 16 and then 32 ends.
    complete_ = batch.rows() < batch_ends_;
    if (!complete_) {
        batch_ends_ = std::min(2 * batch_ends_, most_batch_ends);
        ask_after(ends_.back());
    }
}

Parameters chunk_parameters(const ChunkEnds &ends, const SubgroupKey &before)
{
    return key_parameters(ends.characteristic_id(), before).add(ends.chunk_subgroups());
}

ChunkQueue::ChunkQueue(ReaderPool &pool, ChunkEnds &ends, const char *sql, std::size_t ahead)
    : pool_(pool), ends_(ends), sql_(sql), ahead_(ahead)
{
    // The first chunk's bound is known already, so this doesn't wait for the query of chunk ends.
    ask_ahead(1);
}

bool ChunkQueue::take(std::optional<Result> &chunk)
{
    ask_ahead(ahead_);
    if (waiting_.empty()) {
        return false;
    }
    chunk = pool_.take(waiting_.front());
    waiting_.pop_front();
    // Refills the place just freed, so the server works on while the caller uses this chunk.
    ask_ahead(ahead_);
    return true;
}

// asked_ is both the count of chunks asked for and the index of the next one. Looking up its bound
// can wait for a batch of ends.
void ChunkQueue::ask_ahead(std::size_t most)
{
    while (waiting_.size() < most) {
        const SubgroupKey *before = ends_.before_chunk(asked_);
        if (before == nullptr) {
            return;
        }
        waiting_.push_back(pool_.ask(sql_, chunk_parameters(ends_, *before)));
        ++asked_;
    }
}

} // namespace zep_store
