// Connections of a selection that answer its queries side by side: each
// query goes to the connection with the fewest waiting and is sent at once
// (pipeline mode), so that a connection's server process goes from one
// query to the next without waiting for the caller; the answers are taken
// in any order, each when the caller needs it.
#ifndef ZEP_PG_READER_POOL_H
#define ZEP_PG_READER_POOL_H

#include "pg_connection.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace zep_store {

class ReaderPool {
public:
    // The answer to one query, once taken from its connection.
    struct Answer {
        std::size_t reader = 0;
        std::optional<Result> result;
    };
    using Ticket = std::shared_ptr<Answer>;

    // `readers` are in the selection's snapshot already.
    explicit ReaderPool(std::vector<std::unique_ptr<Connection>> readers);

    std::size_t size() const { return readers_.size(); }
    Ticket ask(const char *sql, const Parameters &parameters);
    // The rows of the query asked with `ticket`; the answers queued before it
    // on its connection are kept for their own tickets.
    Result take(const Ticket &ticket);

private:
    struct Reader {
        std::unique_ptr<Connection> connection;
        std::deque<Ticket> waiting;
    };
    std::vector<Reader> readers_;
    std::size_t asked_ = 0;
};

// A failure while the rows come, naming the store.
StoreError reading_error(const Connection &connection, const StoreError &failure);

} // namespace zep_store

#endif
