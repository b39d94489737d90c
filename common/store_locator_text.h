// How a store's locator is read and shown: a PostgreSQL connection URI
// (postgresql://... or postgres://...) names a store on a server, anything
// else the path of a SQLite file. A URI may hold a password, which nothing
// may print: shown_locator() is the locator as messages and reports name it.
#ifndef ZEP_STORE_LOCATOR_TEXT_H
#define ZEP_STORE_LOCATOR_TEXT_H

#include <string>
#include <string_view>

namespace zep_text {

// True for a locator in the form of a PostgreSQL connection URI.
bool is_server_locator(std::string_view locator);

// The locator with the passwords of a URI, in its user part and in a
// `password` or `sslpassword` parameter (that of the client's key), written
// as ***; any other locator as it stands.
std::string shown_locator(std::string_view locator);

} // namespace zep_text

#endif
