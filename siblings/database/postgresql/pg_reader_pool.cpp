/*
 * Spreads queries over several connections in pipeline mode: `ask` queues a statement and returns
 * a ticket, `take` waits for that ticket's result. Answers arrive in the order asked, so each
 * connection's waiting list pairs them with their tickets. `ask` needs at least one reader.
 */
#include "pg_reader_pool.h"

#include <utility>

namespace zep_store {

StoreError reading_error(const Connection &connection, const StoreError &failure)
{
    return StoreError("cannot read store " + quoted(connection.shown_name()) + ": " +
                          failure.what(),
                      failure.kind());
}

ReaderPool::ReaderPool(std::vector<std::unique_ptr<Connection>> readers)
{
    for (std::unique_ptr<Connection> &reader : readers) {
        reader->start_pipeline();
        readers_.push_back({std::move(reader), {}});
    }
}

ReaderPool::Ticket ReaderPool::ask(const char *sql, const Parameters &parameters)
{
    // The least busy connection; of those, the next in turn.
    std::size_t chosen = asked_++ % readers_.size();
    for (std::size_t i = 0; i < readers_.size(); ++i) {
        if (readers_[i].waiting.size() < readers_[chosen].waiting.size()) {
            chosen = i;
        }
    }
    Reader &reader = readers_[chosen];
    try {
        reader.connection->queue(sql, parameters);
    } catch (const StoreError &failure) {
        throw reading_error(*reader.connection, failure);
    }
    Ticket ticket = std::make_shared<Answer>();
    ticket->reader = chosen;
    // Added only once the statement is queued, so a failed one leaves no ticket waiting for an
    // answer.
    reader.waiting.push_back(ticket);
    return ticket;
}

Result ReaderPool::take(const Ticket &ticket)
{
    Reader &reader = readers_[ticket->reader];
    // Earlier answers on this connection come first and are kept in their own tickets: with A and
    // B waiting, taking B also fills A.
    while (!ticket->result) {
        try {
            reader.waiting.front()->result = reader.connection->take_queued();
        } catch (const StoreError &failure) {
            throw reading_error(*reader.connection, failure);
        }
        reader.waiting.pop_front();
    }
    Result result = std::move(*ticket->result);
    // A ticket gives its result once.
    ticket->result.reset();
    return result;
}

} // namespace zep_store
