/*
 * Checks how media times, ranges of them and the shared TimeRange object behave and how they
 * travel through JSON. Good values are encoded, decoded and compared with the original, and some
 * are also held against exact text, which fixes key names and order. Bad text goes through
 * decodeFailure, whose optional result carries the description, underlying cause and console line
 * that the tests compare. Each test builds its own values, so they can run in any order.
 */
#include "values/TimeRange.h"

#include "DecodeFailure.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv::test {

TEST (MediaTime, DefaultIsZeroSecondsAndValid)
{
    const MediaTime zero;
    EXPECT_EQ (zero.value, 0);
    EXPECT_EQ (zero.timescale, 1);
    EXPECT_EQ (zero.flags, MediaTime::validFlag);
    EXPECT_EQ (zero.epoch, 0);
    EXPECT_EQ (zero.seconds(), 0.0);
}

TEST (MediaTime, SecondsDivideByTheTimescale)
{
    struct Row
    {
        MediaTime time;
        double seconds;
    };
    // A time left with two numbers takes the default flags and epoch. The last two rows show that
    // a zero or negative timescale gives 0.0 seconds, whatever the value.
    const Row rows[] = {
        { { 3, 2 }, 1.5 },
        { { 90000, 600 }, 150.0 },
        { { -30, 1 }, -30.0 },
        { { 5, 0, 0 }, 0.0 },   // no timescale, no number: never a division by zero
        { { 5, -2 }, 0.0 },
    };
    // Exact comparison works here because each expected result fits a double without rounding: 3 /
    // 2 is 1.5 and 90000 / 600 is 150.
    for (const auto& row : rows)
        EXPECT_EQ (row.time.seconds(), row.seconds) << row.time.value << "/" << row.time.timescale;
}

TEST (MediaTime, RoundTripIsExact)
{
    // The second time is 6000007 ticks of 1/48000 s, 125 seconds and 7 ticks, with a second flag
    // bit set. The third uses the integer limits, which would change if a number passed through a
    // double on its way.
    const MediaTime times[] = {
        {},
        { 48000 * 125 + 7, 48000, MediaTime::validFlag | 2u, 0 },
        { std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int32_t>::max(),
          std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::int64_t>::min() },
        { -1, 1, 0, -3 },
    };

    for (const auto& time : times)
    {
        SCOPED_TRACE (toJson (time).dump());
        EXPECT_EQ (decodeJsonText<MediaTime> (encodeJsonText (time)), time);
    }
    EXPECT_EQ (toJson (MediaTime { 3, 2 }).dump(), R"({"value":3,"timescale":2,"flags":1,"epoch":0})");
}

TEST (MediaTime, EveryKeyIsRequired)
{
    // The first four texts each leave out one key. The last two keep every key but give a negative
    // number for the unsigned flags and a fraction for the whole-number value.
    for (const char* text : { R"({"timescale":1,"flags":1,"epoch":0})", R"({"value":1,"flags":1,"epoch":0})",
                              R"({"value":1,"timescale":1,"epoch":0})", R"({"value":1,"timescale":1,"flags":1})",
                              R"({"value":1,"timescale":1,"flags":-1,"epoch":0})",
                              R"({"value":1.5,"timescale":1,"flags":1,"epoch":0})" })
    {
        SCOPED_TRACE (text);
        const auto failure = decodeFailure<MediaTime> (text);
        // ASSERT leaves the test here when decoding succeeded, so the empty optional is not
        // dereferenced below.
        ASSERT_TRUE (failure.has_value());
        EXPECT_EQ (failure->description, "Wrong type for MediaTime");
    }
}

TEST (MediaTimeRange, RoundTripIsExact)
{
    // The duration is one tick over 30 seconds, since 1440 / 48 is 30, so rounding to whole
    // seconds would show.
    const MediaTimeRange range { { 30, 1 }, { 1441, 48 } };
    EXPECT_EQ (toJson (range).dump(),
               R"({"start":{"value":30,"timescale":1,"flags":1,"epoch":0},)"
               R"("duration":{"value":1441,"timescale":48,"flags":1,"epoch":0}})");
    EXPECT_EQ (decodeJsonText<MediaTimeRange> (encodeJsonText (range)), range);
    // The extra parentheses keep the macro from splitting the braced value at its commas.
    EXPECT_NE (range, (MediaTimeRange { { 30, 1 }, { 1441, 49 } }));
}

//==============================================================================

TEST (TimeRange, StartsAtZeroWithANewId)
{
    const TimeRange range;
    EXPECT_FALSE (range.id().isNil());
    EXPECT_NE (range.id(), TimeRange().id());
    EXPECT_EQ (range.maxDuration(), MediaTime());
    EXPECT_EQ (range.insertAt(), MediaTime());
    EXPECT_EQ (range.range(), MediaTimeRange());
}

TEST (TimeRange, RoundTripKeepsTheThreeTimesAndMakesANewId)
{
    TimeRange original;
    original.setMaxDuration ({ 9000, 600 });
    original.setInsertAt ({ 12, 1 });
    original.setRange ({ { 30, 1 }, { 30, 1 } });

    const auto json = toJson (original);
    std::vector<std::string> keys;
    for (const auto& member : json.items())
        keys.push_back (member.key());
    // The order matters as well as the names: sorted keys would put insert_at before max_duration
    // and fail.
    EXPECT_EQ (keys, (std::vector<std::string> { "id", "max_duration", "range", "insert_at" }));
    EXPECT_EQ (json["id"], original.id().toString());

    const auto decoded = fromJson<std::shared_ptr<TimeRange>> (json);
    EXPECT_NE (decoded->id(), original.id()) << "the id is not read back";
    EXPECT_EQ (decoded->maxDuration(), original.maxDuration());
    EXPECT_EQ (decoded->insertAt(), original.insertAt());
    EXPECT_EQ (decoded->range(), original.range());
}

TEST (TimeRange, MissingOrBadTimesFailAsWrongTypeForTimerange)
{
    const std::string time = R"({"value":1,"timescale":1,"flags":1,"epoch":0})";
    const std::string range = R"({"start":)" + time + R"(,"duration":)" + time + "}";
    // Besides the missing keys, the later cases put a bare number where a time belongs, a range
    // without its duration, and an array in place of the object.
    const std::string cases[] = {
        R"({"max_duration":)" + time + R"(,"range":)" + range + "}",                          // no insert_at
        R"({"range":)" + range + R"(,"insert_at":)" + time + "}",                             // no max_duration
        R"({"max_duration":)" + time + R"(,"insert_at":)" + time + "}",                       // no range
        R"({"max_duration":1,"range":)" + range + R"(,"insert_at":)" + time + "}",
        R"({"max_duration":)" + time + R"(,"range":{"start":)" + time + R"(},"insert_at":)" + time + "}",
        "[]",
    };

    for (const auto& text : cases)
    {
        SCOPED_TRACE (text);
        const auto failure = decodeFailure<std::shared_ptr<TimeRange>> (text);
        ASSERT_TRUE (failure.has_value());
        EXPECT_EQ (failure->description, "Wrong type for Timerange");
        EXPECT_EQ (failure->console, "Timerange Error " + failure->underlying + "\n");
    }

    // The loop has already asserted that this case fails to decode, so the optional is read
    // without another check.
    const auto noInsertAt = decodeFailure<std::shared_ptr<TimeRange>> (cases[0]);
    EXPECT_EQ (noInsertAt->underlying, "keyNotFound at <root>: No value associated with key \"insert_at\".");
}

} // namespace qv::test
