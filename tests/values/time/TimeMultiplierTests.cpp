/*
 * Pins the tables behind the two enums that choose a sequencer's clock: the multipliers with their
 * factors, labels and keys, and the time sources with their stored names. Multipliers are stored
 * as their factor and sources as their case name, so both must stay as they are for saved JSON to
 * be read back. Each table is checked in declaration order, and separate tests show which inputs
 * are refused.
 */
#include "values/TimeMultiplier.h"
#include "values/TimeSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qv::test {

// The factor is the number of steps in 64 bars: 1 Bar gives 64, 1/3 gives 64 x 3 = 192 and 1/16
// gives 64 x 16 = 1024. So x3 has its place between x128 and x256, and the raw value 3 belongs to
// skip1. The labels are compared with their trailing spaces.
TEST (TimeMultiplier, FactorsLabelsAndKeysFollowTheTable)
{
    struct Row
    {
        TimeMultiplier multiplier;
        float factor;
        const char* label;
        const char* key;
    };
    const Row rows[] = {
        { TimeMultiplier::skip1, 3.0f,    "N/A",             "p" },
        { TimeMultiplier::x1,    1.0f,    "64 Bars    ",     "1" },
        { TimeMultiplier::x2,    2.0f,    "32 Bars    ",     "2" },
        { TimeMultiplier::x4,    4.0f,    "16 Bars    ",     "3" },
        { TimeMultiplier::x8,    8.0f,    "8 Bars     ",     "4" },
        { TimeMultiplier::x16,   16.0f,   "4 Bars     ",     "5" },
        { TimeMultiplier::x32,   32.0f,   "2 Bars     ",     "6" },
        { TimeMultiplier::x64,   64.0f,   "1 Bar          ", "7" },
        { TimeMultiplier::x128,  128.0f,  "1/2            ", "8" },
        { TimeMultiplier::x3,    192.0f,  "1/3            ", "9" },
        { TimeMultiplier::x256,  256.0f,  "1/4            ", "0" },
        { TimeMultiplier::x512,  512.0f,  "1/8            ", "q" },
        { TimeMultiplier::x1024, 1024.0f, "1/16           ", "w" },
        { TimeMultiplier::x2048, 2048.0f, "1/32           ", "e" },
    };

    // Stops the test on a mismatch, as the loop uses the row index on the other table as well.
    ASSERT_EQ (std::size (rows), allTimeMultipliers.size());
    for (std::size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.label);
        EXPECT_EQ (allTimeMultipliers[i], row.multiplier) << "declaration order";
        EXPECT_EQ (factor (row.multiplier), row.factor);
        EXPECT_EQ (label (row.multiplier), row.label);
        EXPECT_EQ (keyEquivalent (row.multiplier), row.key);
        EXPECT_EQ (toJson (row.multiplier), static_cast<int> (row.factor)) << "the raw value is the factor";
    }
}

TEST (TimeMultiplier, PickerOffersEveryCaseButSkip1InOrder)
{
    // The comparison below reads as many entries from the full table as the picker has, so the
    // count must be right first. The offset of 1 steps over skip1, which is declared first.
    ASSERT_EQ (timeMultiplierPickerCases.size(), 13u);
    EXPECT_TRUE (std::equal (timeMultiplierPickerCases.begin(), timeMultiplierPickerCases.end(),
                             allTimeMultipliers.begin() + 1));
}

TEST (TimeMultiplier, DecodesOnlyTheFourteenRawValues)
{
    struct Row
    {
        const char* json;
        std::optional<TimeMultiplier> decoded;
    };
    // A number is matched by its value, so 16.0 decodes like 16, while 16.5 is not cut down to it.
    // Numbers between the factors, such as 5, are not moved to the nearest one, and case names are
    // refused.
    const Row rows[] = {
        { "192", TimeMultiplier::x3 },
        { "3", TimeMultiplier::skip1 },
        { "2048", TimeMultiplier::x2048 },
        { "16.0", TimeMultiplier::x16 },
        { "5", std::nullopt },
        { "0", std::nullopt },
        { "-16", std::nullopt },
        { "\"x16\"", std::nullopt },
        { "16.5", std::nullopt },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.json);
        if (row.decoded.has_value())
            EXPECT_EQ (decodeJsonText<TimeMultiplier> (row.json), *row.decoded);
        else
            EXPECT_THROW (decodeJsonText<TimeMultiplier> (row.json), DecodingError);
    }
}

// The stored name and the label are separate texts: timeConstant is shown as Time - Constant.
// Changing a label leaves saved JSON readable, but changing a raw value does not.
TEST (TimeSource, RawValuesAndLabelsFollowTheTable)
{
    struct Row
    {
        TimeSource source;
        const char* rawValue;
        const char* label;
    };
    const Row rows[] = {
        { TimeSource::time,            "time",            "Time" },
        { TimeSource::audioLow,        "audioLow",        "Audio Low" },
        { TimeSource::audioHigh,       "audioHigh",       "Audio High" },
        { TimeSource::audioLowStatic,  "audioLowStatic",  "Audio Low (Static)" },
        { TimeSource::audioHighStatic, "audioHighStatic", "Audio High (Static)" },
        { TimeSource::timeConstant,    "timeConstant",    "Time - Constant" },
    };

    ASSERT_EQ (std::size (rows), timeSourceCases.size());
    for (std::size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.rawValue);
        EXPECT_EQ (timeSourceCases[i].source, row.source) << "declaration order";
        EXPECT_EQ (label (row.source), row.label);
        EXPECT_EQ (toJson (row.source), row.rawValue);
        EXPECT_EQ (fromJson<TimeSource> (Json (row.rawValue)), row.source);
    }
}

TEST (TimeSource, NamesOutsideTheSixFailToDecode)
{
    // The match is exact: the label Time is not the name time, and audiolow differs from audioLow
    // by one capital. Case numbers and null are refused as well.
    for (const char* json : { "\"Time\"", "\"audiolow\"", "\"\"", "0", "null" })
    {
        SCOPED_TRACE (json);
        EXPECT_THROW (decodeJsonText<TimeSource> (json), DecodingError);
    }
}

} // namespace qv::test
