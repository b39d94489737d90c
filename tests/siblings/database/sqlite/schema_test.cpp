// What a SQLite store file carries besides its tables: its version, its
// application id and its index.
#include "store_fixture.h"

namespace {

TEST_F(StoreTest, StoreCarriesItsIdentityAndVersion)
{
    SQLITE_FILES_ONLY();
    store_with(small_store_csv);
    zep_store::sqlite_inspection::Connection db(path("store.db"),
                                                zep_store::sqlite_inspection::Access::read_only);
    ASSERT_TRUE(db.ok());
    auto pragma = [&db](const char *sql) { return db.integer(sql).value_or(0); };
    EXPECT_EQ(pragma("PRAGMA user_version"), 6);
    EXPECT_EQ(pragma("PRAGMA application_id"), 0x7a657044);
    EXPECT_EQ(pragma("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name = "
                     "'subgroup_in_selection_order'"),
              1);
}

} // namespace
