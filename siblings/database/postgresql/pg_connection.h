// A thin layer over libpq: a connection, a result and the parameters of a
// statement, each owning what libpq hands out. Every statement's SQL is fixed
// in code; what comes from outside travels only as parameters or COPY rows.
// Failures become StoreErrors of the kind that the server's SQLSTATE names,
// their messages free of the password.
#ifndef ZEP_PG_CONNECTION_H
#define ZEP_PG_CONNECTION_H

#include "store_error.h"

#include <libpq-fe.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zep_store {

// The parameters of one statement, sent as text; an absent one is NULL.
class Parameters {
public:
    Parameters &add(int64_t number);
    Parameters &add(double number);
    Parameters &add(std::string_view text);
    Parameters &add(const std::optional<double> &number);
    Parameters &add(const std::optional<std::string_view> &text);
    Parameters &add_null();

    int count() const { return static_cast<int>(texts_.size()); }
    // Pointers into the texts, valid until the next add.
    std::vector<const char *> values() const;
    std::vector<int> lengths() const;

private:
    std::vector<std::string> texts_;
    std::vector<bool> null_;
};

// An int2, int4 or int8 in binary form (big-endian); 0 for another length.
inline int64_t integer_of(const char *bytes, std::size_t length)
{
    if (length != 2 && length != 4 && length != 8) {
        return 0;
    }
    uint64_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        n = n << 8 | static_cast<unsigned char>(bytes[i]);
    }
    return length == 2   ? int64_t{static_cast<int16_t>(n)}
           : length == 4 ? int64_t{static_cast<int32_t>(n)}
                         : static_cast<int64_t>(n);
}

// A float8 in binary form; 0.0 for another length.
inline double real_of(const char *bytes, std::size_t length)
{
    return length == 8 ? std::bit_cast<double>(integer_of(bytes, 8)) : 0.0;
}

// The elements of a one-dimensional array in binary form, read in order;
// a NULL element reads as 0. Inline: a selection reads millions of them.
class ArrayElements {
public:
    // `bytes` as the server sends an array; an empty one for NULL.
    explicit ArrayElements(std::string_view bytes);

    std::size_t size() const { return size_; }
    // The next element of an int2, int4 or int8 array.
    int64_t next_integer()
    {
        const std::string_view element = next_element();
        return integer_of(element.data(), element.size());
    }
    // The next element of a float8 array.
    double next_real()
    {
        const std::string_view element = next_element();
        return real_of(element.data(), element.size());
    }
    // The next element of a text array, as its bytes.
    std::string_view next_text() { return next_element(); }

private:
    // Each element is its length (-1 for NULL), then its bytes.
    std::string_view next_element()
    {
        if (rest_.size() < 4) {
            return {};
        }
        const int64_t length = integer_of(rest_.data(), 4);
        rest_.remove_prefix(4);
        if (length < 0 || static_cast<std::size_t>(length) > rest_.size()) {
            return {};
        }
        const std::string_view element = rest_.substr(0, static_cast<std::size_t>(length));
        rest_.remove_prefix(element.size());
        return element;
    }

    std::string_view rest_;
    std::size_t size_ = 0;
};

// A result in binary form, read column by column.
class Result {
public:
    explicit Result(PGresult *result) : result_(result) {}

    const PGresult *get() const { return result_.get(); }
    int rows() const { return PQntuples(result_.get()); }
    bool is_null(int row, int column) const;
    // int2, int4 or int8 columns; 0 for NULL.
    int64_t integer(int row, int column) const;
    double real(int row, int column) const;
    std::optional<double> optional_real(int row, int column) const;
    std::string_view text(int row, int column) const;
    std::optional<std::string> optional_text(int row, int column) const;
    bool boolean(int row, int column) const;

private:
    struct Clear {
        void operator()(PGresult *result) const { PQclear(result); }
    };
    std::unique_ptr<PGresult, Clear> result_;
};

// One connection to a server, named in messages by `shown_name` (the
// locator with its password masked).
class Connection {
public:
    // Connects with libpq's settings of the URI and the environment, within
    // connect_timeout (10 s when neither sets one). Throws a StoreError that
    // names the store, host and port when the server cannot be reached.
    Connection(const std::string &locator, const std::string &shown_name);

    const std::string &shown_name() const { return shown_name_; }

    // Connections of their own to the same store, with the same settings,
    // started at once; `finish_connecting` waits until they are there.
    std::vector<std::unique_ptr<Connection>> start_others(std::size_t count) const;
    // Waits, within connect_timeout, until every started connection is
    // there; throws as the constructor does when one cannot be made.
    static void finish_connecting(const std::vector<std::unique_ptr<Connection>> &connections);

    // Runs fixed SQL without parameters (several statements may follow one
    // another).
    void execute(const char *sql);
    // Runs one statement with parameters; its rows in binary form.
    Result query(const char *sql, const Parameters &parameters = {});

    // Runs one statement inside the caller's transaction so that, when it
    // fails, the transaction goes on as before it (a savepoint around it).
    Result query_or_undo(const char *sql, const Parameters &parameters);

    // Sends one statement with parameters and returns at once; its rows, in
    // binary form, come from `receive`, all at once or, when `row_by_row`,
    // one at a time as the server sends them.
    void send(const char *sql, const Parameters &parameters, bool row_by_row);
    // The next result of what was sent: all of its rows, or one of them; none
    // after the last (in row-by-row mode, an empty one comes before).
    std::optional<Result> receive();

    // Runs fixed SQL without parameters, as `execute` does, over several
    // connections at once: each gets it before any is waited for.
    static void execute_on_each(const std::vector<std::unique_ptr<Connection>> &connections,
                                const char *sql);

    // Pipeline mode, from `start_pipeline` on: `queue` sends a statement at
    // once, whether or not the server has answered those before it, and
    // `take_queued` gives their rows, in binary form, in the order they were
    // queued.
    void start_pipeline();
    void queue(const char *sql, const Parameters &parameters);
    Result take_queued();

    // COPY ... FROM STDIN of `sql`, with `rows` in COPY's text format.
    void copy_in(const char *sql, std::string_view rows);

    // A failure of the server or of libpq as a StoreError: its SQLSTATE
    // picks the kind; the message is libpq's, on one line.
    [[noreturn]] void fail(const PGresult *result) const;

private:
    struct Finish {
        void operator()(PGconn *connection) const { PQfinish(connection); }
    };
    // A connection started and not yet there.
    struct Started {};
    Connection(const Connection &like, Started);
    [[noreturn]] void fail_to_connect() const;
    Result checked(PGresult *result) const;

    std::unique_ptr<PGconn, Finish> connection_;
    std::string locator_;
    std::string shown_name_;
    std::string password_; // only to keep it out of every message
};

// A failure that the server reported, with its SQLSTATE.
class ServerError : public StoreError {
public:
    ServerError(const std::string &message, std::string sqlstate);
    const std::string &sqlstate() const { return sqlstate_; }

private:
    std::string sqlstate_;
};

// SQLSTATEs that the back end answers in words of its own.
inline constexpr std::string_view undefined_table = "42P01";
inline constexpr std::string_view insufficient_privilege = "42501";
inline constexpr std::string_view read_only_transaction = "25006";

} // namespace zep_store

#endif
