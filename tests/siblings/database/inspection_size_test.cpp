// The inspection sizes of subgroups of counts of defects: given by a
// measurement import or by the record kind inspection_size, listed by
// subgroup id, refused where they are no positive finite number, and carried
// by a copy from either back end into the other.
#include "store_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

PROCESS_IMPORT_SOURCE inspection_source()
{
    PROCESS_IMPORT_SOURCE source{};
    std::strcpy(source.name, "panels.csv");
    std::strcpy(source.digest, "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    source.rows_read = 3;
    return source;
}

class InspectionSizeTest : public StoreTest {
public:
    // Three subgroups of one count of defects each, with `sizes`.
    int32_t import_panels(const std::vector<double> &sizes, const std::string &store = "store.db")
    {
        PROCESS_MEASURED_CHARACTERISTIC defects{};
        std::strcpy(defects.name, "scratches");
        std::vector<PROCESS_MEASURED_SUBGROUP> subgroups;
        for (int32_t i = 0; i < 3; ++i) {
            PROCESS_MEASURED_SUBGROUP s{0, 0, i, 1, {}};
            std::strcpy(s.recorded_at, "2024-05-06T08:00:00");
            subgroups.push_back(s);
        }
        const std::vector<double> counts = {4.0, 0.0, 7.0};
        const PROCESS_IMPORT_SOURCE source = inspection_source();
        return ImportLoggedInspectedMeasurements(locator(store).c_str(), &source, &defects, 1,
                                                 subgroups.data(), 3, sizes.data(), counts.data(),
                                                 3);
    }

    // The sizes of the characteristic as "subgroup=size" lines.
    static std::string sizes_of(int32_t source, int32_t characteristic)
    {
        const int32_t total = ListInspectionSizes(source, characteristic, nullptr, 0);
        EXPECT_GE(total, 0) << GetStoreError();
        std::vector<PROCESS_INSPECTION_SIZE> sizes(static_cast<size_t>(std::max(total, 0)));
        EXPECT_EQ(ListInspectionSizes(source, characteristic, sizes.data(), total), total);
        std::string lines;
        for (const PROCESS_INSPECTION_SIZE &size : sizes) {
            char line[64];
            const double n = size.inspection_size;
            std::snprintf(line, sizeof line, "%d=%.17g\n", size.subgroup_id, n);
            lines += line;
        }
        return lines;
    }
};

TEST_F(InspectionSizeTest, AMeasurementImportKeepsTheSizesGivenAndNoneFor0)
{
    ASSERT_GT(import_panels({2.5, 0.0, 0.1}), 0) << GetStoreError();
    const int32_t source = open("store.db");
    EXPECT_EQ(sizes_of(source, 1), "1=2.5\n3=0.10000000000000001\n");
    // The capacity bounds what is written, not the total.
    PROCESS_INSPECTION_SIZE first[2]{};
    EXPECT_EQ(ListInspectionSizes(source, 1, first, 1), 2);
    EXPECT_EQ(first[1].subgroup_id, 0);
    EXPECT_EQ(ListInspectionSizes(source, 9, first, 1), -1);
    EXPECT_EQ(ListInspectionSizes(source + 100, 1, first, 1), -1);
}

TEST_F(InspectionSizeTest, ASizeThatIsNoPositiveFiniteNumberRefusesTheImport)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {-1.0, nan, inf, -inf}) {
        EXPECT_EQ(import_panels({1.0, bad, 1.0}), 0);
        const std::string message = GetStoreError();
        EXPECT_NE(message.find("subgroup 2 of the import: its inspection size "), std::string::npos)
            << message;
        EXPECT_NE(message.find(" is not a positive finite number"), std::string::npos) << message;
        EXPECT_FALSE(store_exists("store.db"));
    }
}

TEST_F(InspectionSizeTest, RecordFilesGiveSizesToSubgroupsOfTheFileAndOfTheStore)
{
    CloseProcessStore(store_with(small_store_csv));
    const std::string sized = write_file(
        "sized.csv", "subgroup,14,diameter,3,103,1,2024-01-01T11:00:00\nvalue,14,1,0,10.0\n"
                     "inspection_size,14,0.75\ninspection_size,11,3\n");
    ASSERT_EQ(import("store.db", {sized}), 1) << GetStoreError();
    EXPECT_EQ(sizes_of(open("store.db"), 7), "11=3\n14=0.75\n");

    const std::string again = write_file("again.csv", "inspection_size,14,1\n");
    const std::string before = snapshot("store.db");
    EXPECT_EQ(import("store.db", {again}), 0);
    EXPECT_EQ(std::string(GetStoreError()),
              again + ":1: inspection_size: duplicate key: the inspection size of subgroup 14 "
                      "is already stored");
    EXPECT_EQ(snapshot("store.db"), before);
}

// From the suite's back end into a file and back into the suite's back end:
// over a server, both directions between the back ends.
TEST_F(InspectionSizeTest, ACopyCarriesTheSizesEitherWay)
{
    ASSERT_GT(import_panels({2.5, 0.0, 1.25}), 0) << GetStoreError();
    ASSERT_EQ(CopyProcessStore(locator("store.db").c_str(), path("file.db").c_str()), 1)
        << GetStoreError();
    ASSERT_EQ(CopyProcessStore(path("file.db").c_str(), locator("back.db").c_str()), 1)
        << GetStoreError();
    const int32_t file = OpenProcessStore(path("file.db").c_str(), 1);
    ASSERT_GT(file, 0) << GetStoreError();
    EXPECT_EQ(sizes_of(file, 1), "1=2.5\n3=1.25\n");
    CloseProcessStore(file);
    EXPECT_EQ(sizes_of(open("back.db"), 1), "1=2.5\n3=1.25\n");
    EXPECT_EQ(dump("back.db"), dump("store.db"));
}

} // namespace
