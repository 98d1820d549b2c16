/*
 * Checks how records are coded through a schema: a tuple of keys, a text for the type's own
 * failure, and optional hooks. The record types come first, then their JsonSchema specialisations,
 * then the tests, since the specialisations must be declared before anything instantiates them. On
 * encoding the keys are written in tuple order and afterEncode may add more; on decoding the keys
 * are read and afterDecode then folds in older ones. A failure at any of these decoding steps
 * comes out wrapped in the type's mismatch error, with the cause kept underneath.
 */
#include "platform/coding/JsonSchema.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

#include <stdexcept>

namespace qv::test {

// A range with required bounds, optional extras and a console tag.
struct MinMax
{
    float min = 0.0f;
    float max = 1.0f;
    // The in-class default does double duty: it stays when the key is absent or null, and it is
    // written when the value is not finite.
    float smoothing = 0.5f;
    // An empty optional is left out of the written object instead of appearing as null.
    std::optional<float> treshold;

    bool operator== (const MinMax&) const = default;
};

// A record holding other records, a list of them, and a member kept without being modelled.
struct Band
{
    std::string name;
    int trackIndex = 0;
    bool isPostFxEnabled = false;
    MinMax range;
    std::vector<MinMax> steps;
    // Taken over as JSON without being interpreted; if never set it is written as null.
    Json extra;
};

// Stands in for a value the interface observes: reached only through get and set.
class Observable
{
public:
    float get() const { return value; }
    void set (float newValue)
    {
        // The check comes before the assignment, so a refused value leaves the old one in place.
        if (newValue < 0.0f)
            throw std::invalid_argument ("Level must not be negative.");
        value = newValue;
    }

private:
    float value = 1.0f;
};

// A record with an accessor key, a write-only identity and legacy keys folded after decoding.
struct Fader
{
    Observable level;
    // A new random id is made for each Fader constructed, including one being decoded.
    Uuid id = Uuid::random();
};

// A reference type that cannot be moved: it is decoded in place behind its shared pointer.
struct Level
{
    std::atomic<float> value { 0.5f };
    // Has to be spelled out, because declaring the copy constructor below suppresses the implicit
    // default constructor.
    Level() = default;
    // Deleting the copy also means no move is generated, so a Level can be neither returned from a
    // named local nor moved into a pointer.
    Level (const Level&) = delete;
};

} // namespace qv::test

template <>
struct qv::JsonSchema<qv::test::Level>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Level";
    // Accessors are used because the member is an atomic: the getter loads a plain float and the
    // setter stores one.
    static constexpr auto keys = std::tuple {
        optionalKey ("value", [] (const test::Level& level) { return level.value.load(); },
                     [] (test::Level& level, float value) { level.value = value; }),
    };
};

template <>
struct qv::JsonSchema<qv::test::MinMax>
{
    using T = qv::test::MinMax;
    static constexpr std::string_view mismatchDescription = "Wrong type for MinMax";
    // With a tag, a failure in this type also prints one line to stderr; types without it just
    // throw.
    static constexpr std::string_view consoleTag = "MINMAX Decode Error";
    // The tuple's order is the order in the written text. "min" and "max" must be present, while
    // the other two may be missing.
    static constexpr auto keys = std::tuple {
        key ("min", &T::min),
        key ("max", &T::max),
        optionalKey ("smoothing", &T::smoothing),
        optionalKey ("treshold", &T::treshold),
    };
};

template <>
struct qv::JsonSchema<qv::test::Band>
{
    using T = qv::test::Band;
    static constexpr std::string_view mismatchDescription = "Wrong type for Band";
    // Only "track_index" and "range" are required. The JSON names are independent of the member
    // names, so a member can be renamed without touching stored text.
    static constexpr auto keys = std::tuple {
        optionalKey ("name", &T::name),
        key ("track_index", &T::trackIndex),
        optionalKey ("is_post_f_x_enabled", &T::isPostFxEnabled),
        key ("range", &T::range),
        optionalKey ("steps", &T::steps),
        optionalKey ("extra", &T::extra),
    };

    // Older files named the band "title".
    static void afterDecode (T& band, const Json& object)
    {
        // Runs after the keys are read, so a "name" that is not empty wins over "title".
        if (band.name.empty() && object.contains ("title"))
            band.name = object["title"].get<std::string>();
    }
};

template <>
struct qv::JsonSchema<qv::test::Fader>
{
    using T = qv::test::Fader;
    static constexpr std::string_view mismatchDescription = "Wrong type for Fader";
    // "level" is read and written through the observable's accessors, so the setter's check also
    // applies to decoded values. "id" is written but skipped on reading.
    static constexpr auto keys = std::tuple {
        optionalKey ("level", [] (const T& fader) { return fader.level.get(); },
                     [] (T& fader, float level) { fader.level.set (level); }),
        writeOnlyKey ("id", &T::id),
    };

    // Older files stored the level as "gain".
    static void afterDecode (T& fader, const Json& object, const CodingPath& path)
    {
        // "gain" is consulted only if "level" is absent; a "level" of null counts as present and
        // leaves the default. Passing the path on lets an error name "gain" as its place.
        if (! object.contains ("level"))
            if (const auto gain = decodeMemberIfPresent<float> (object, "gain", path))
                fader.level.set (*gain);
    }

    // Runs after the keys are written, which puts "version" last.
    static void afterEncode (const T&, Json& object) { object["version"] = 2; }
};

namespace qv::test {
namespace {

// Runs the callable and returns a copy of the DecodingError it throws; another exception type
// passes through and fails the test. If nothing is thrown, it records a failure and returns a
// placeholder, as a fatal gtest assertion cannot be used in a function that returns a value.
DecodingError decodeFailure (auto decode)
{
    try
    {
        decode();
    }
    catch (const DecodingError& error)
    {
        return error;
    }
    ADD_FAILURE() << "decoded without error";
    return DecodingError (DecodingError::Kind::dataCorrupted, {}, "none");
}

TEST (SchemaEncoding, KeysInDeclaredOrderAndRoundTrip)
{
    Band band;
    band.name = "Low";
    band.trackIndex = 2;
    band.isPostFxEnabled = true;
    // The values follow the declaration order of the members: min, max, smoothing, treshold.
    // Filling the last one shows that it is written when set, in contrast to the step below.
    band.range = { -1.0f, 0.1f, 0.25f, 0.75f };
    band.steps = { { 0.0f, 1.0f, 0.5f, std::nullopt } };

    const auto text = encodeJsonText (band);

    EXPECT_EQ (text, R"({
  "name": "Low",
  "track_index": 2,
  "is_post_f_x_enabled": true,
  "range": {
    "min": -1.0,
    "max": 0.1,
    "smoothing": 0.25,
    "treshold": 0.75
  },
  "steps": [
    {
      "min": 0.0,
      "max": 1.0,
      "smoothing": 0.5
    }
  ],
  "extra": null
})");

    const auto decoded = decodeJsonText<Band> (text);
    EXPECT_EQ (decoded.name, band.name);
    EXPECT_EQ (decoded.trackIndex, band.trackIndex);
    EXPECT_EQ (decoded.isPostFxEnabled, band.isPostFxEnabled);
    EXPECT_EQ (decoded.range, band.range);
    EXPECT_EQ (decoded.steps, band.steps);
    // Comparing the text again also covers "extra", which the member checks above leave out.
    EXPECT_EQ (encodeJsonText (decoded), text);
}

TEST (SchemaDecoding, OptionalKeysKeepTheirDefaultsWhenAbsentOrNull)
{
    const MinMax defaults;
    // The three texts cover keys that are absent, keys that are null, and an unknown key together
    // with a different key order; all must give the same record.
    for (const char* text : { R"({"min": 2, "max": 3})", R"({"min": 2, "max": 3, "smoothing": null, "treshold": null})",
                              R"({"treshold": null, "max": 3, "unknown": [1, 2], "min": 2})" })
    {
        SCOPED_TRACE (text);
        const auto decoded = decodeJsonText<MinMax> (text);
        EXPECT_EQ (decoded.min, 2.0f);
        EXPECT_EQ (decoded.max, 3.0f);
        EXPECT_EQ (decoded.smoothing, defaults.smoothing);
        EXPECT_EQ (decoded.treshold, std::nullopt);
    }
}

TEST (SchemaDecoding, FailuresAreWrappedInTheTypesOwnMismatch)
{
    struct Row
    {
        const char* text;
        const char* expected;
    };
    // A required key fails both when missing and when null, but with different kinds and paths:
    // keyNotFound is reported at the enclosing object, here the root, and valueNotFound at the key
    // itself. A value that is no object fails before any key is read.
    const Row rows[] = {
        { R"({"max": 3})", "typeMismatch at <root>: Wrong type for MinMax"
                           " <- underlying: keyNotFound at <root>: No value associated with key \"min\"." },
        { R"({"min": null, "max": 3})", "typeMismatch at <root>: Wrong type for MinMax"
                                        " <- underlying: valueNotFound at min: Expected Float value but found null instead." },
        // An optional key that is present must still have the right type.
        { R"({"min": 1, "max": 3, "smoothing": "fast"})", "typeMismatch at <root>: Wrong type for MinMax"
                                                          " <- underlying: typeMismatch at smoothing: Expected to decode Float but found a string instead." },
        { R"([1, 3])", "typeMismatch at <root>: Wrong type for MinMax"
                       " <- underlying: typeMismatch at <root>: Expected to decode Dictionary<String, Any> but found an array instead." },
        { "null", "typeMismatch at <root>: Wrong type for MinMax"
                  " <- underlying: valueNotFound at <root>: Expected Dictionary<String, Any> value but found null instead." },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        // Each pass needs its own capture, since fetching the output ends it.
        testing::internal::CaptureStderr();
        const auto error = decodeFailure ([&] { decodeJsonText<MinMax> (row.text); });
        const auto console = testing::internal::GetCapturedStderr();

        EXPECT_EQ (error.describe(), row.expected);
        EXPECT_STREQ (error.what(), "Wrong type for MinMax");
        ASSERT_NE (error.underlying(), nullptr);
        // The console shows the cause, not the wrapper, so the exact path appears in the log.
        EXPECT_EQ (console, "MINMAX Decode Error " + error.underlying()->describe() + "\n");
    }
}

TEST (SchemaDecoding, OuterTypeWrapsInnerTypesFailureAtItsPath)
{
    testing::internal::CaptureStderr();
    // The string "loud" sits at steps[1].max. It is wrapped first by MinMax at steps[1] and then
    // by Band at the root, which gives a chain of three errors.
    const auto error = decodeFailure ([] {
        decodeJsonText<Band> (R"({"track_index": 1, "range": {"min": 0, "max": 1},
                                  "steps": [{"min": 0, "max": 1}, {"min": 0, "max": "loud"}]})");
    });
    const auto console = testing::internal::GetCapturedStderr();

    EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
    EXPECT_EQ (error.description(), "Wrong type for Band");
    EXPECT_EQ (error.pathString(), "<root>");
    ASSERT_NE (error.underlying(), nullptr);
    EXPECT_EQ (error.underlying()->description(), "Wrong type for MinMax");
    EXPECT_EQ (error.underlying()->pathString(), "steps[1]");
    ASSERT_NE (error.underlying()->underlying(), nullptr);
    EXPECT_EQ (error.underlying()->underlying()->pathString(), "steps[1].max");

    // Only MinMax has a console tag; Band fails silently apart from its exception.
    EXPECT_EQ (console, "MINMAX Decode Error typeMismatch at steps[1].max: Expected to decode Float but found a string instead.\n");
}

TEST (SchemaDecoding, UnmodelledMemberIsKeptVerbatim)
{
    // "zeta" stands before "alpha" to show that member order is kept. -0.0 would lose its sign if
    // stored as an integer, and the last number is the UInt64 maximum, which a double could not
    // hold exactly.
    const char* text = R"({"track_index": 0, "range": {"min": 0, "max": 1},
                           "extra": {"zeta": [1.5, "x", null, {"b": true, "a": -0.0}], "alpha": 18446744073709551615}})";
    const auto decoded = decodeJsonText<Band> (text);

    EXPECT_EQ (toJson (decoded)["extra"].dump(),
               R"({"zeta":[1.5,"x",null,{"b":true,"a":-0.0}],"alpha":18446744073709551615})");
}

TEST (SchemaDecoding, HooksFoldLegacyKeysAndAddWrittenOnes)
{
    EXPECT_EQ (decodeJsonText<Band> (R"({"title": "Old", "track_index": 0, "range": {"min": 0, "max": 1}})").name, "Old");
    EXPECT_EQ (decodeJsonText<Fader> (R"({"gain": 0.25})").level.get(), 0.25f);
    // With both keys present the newer "level" wins.
    EXPECT_EQ (decodeJsonText<Fader> (R"({"gain": 0.25, "level": 0.5})").level.get(), 0.5f);

    // The hook's failure is wrapped like that of a declared key, so it has an underlying error
    // too.
    const auto legacyError = decodeFailure ([] { decodeJsonText<Fader> (R"({"gain": "high"})"); });
    ASSERT_NE (legacyError.underlying(), nullptr);
    EXPECT_EQ (legacyError.underlying()->pathString(), "gain");

    const auto encoded = toJson (Fader());
    // The three members are "level" and "id" from the schema and "version" from the hook.
    EXPECT_EQ (encoded.size(), 3u);
    EXPECT_EQ (std::prev (encoded.end()).key(), "version");
}

TEST (SchemaDecoding, AccessorKeysGoThroughGetterAndSetter)
{
    Fader fader;
    fader.level.set (0.75f);
    // 0.75 and 0.125 are exact in binary, so float and double compare equal here.
    EXPECT_EQ (toJson (fader)["level"], Json (0.75));
    EXPECT_EQ (decodeJsonText<Fader> (R"({"level": 0.125})").level.get(), 0.125f);

    // A setter that refuses the value fails like any other bad value of the type.
    const auto error = decodeFailure ([] { decodeJsonText<Fader> (R"({"level": -1})"); });
    EXPECT_EQ (error.describe(), "typeMismatch at <root>: Wrong type for Fader"
                                 " <- underlying: dataCorrupted at <root>: Level must not be negative.");
}

TEST (SchemaDecoding, WriteOnlyKeyIsWrittenButNeverRead)
{
    const Fader original;
    const auto encoded = toJson (original);
    EXPECT_EQ (encoded["id"], Json (original.id.toString()));

    // The encoded object does contain the original id, so a differing id shows that it was
    // ignored.
    const auto copy = fromJson<Fader> (encoded);
    EXPECT_NE (copy.id, original.id);
}

TEST (SchemaEncoding, ANumberThatIsNotFiniteIsWrittenAsTheMembersDefault)
{
    Band band;
    // Both steps start with the member defaults, and one member in each is then spoiled.
    band.steps.resize (2);
    band.steps[0].smoothing = std::numeric_limits<float>::quiet_NaN();
    band.steps[1].max = std::numeric_limits<float>::infinity();
    band.range.min = 0.25f;

    testing::internal::CaptureStderr();
    // Replacements in nested records are gathered into one console line, in the order they are
    // written: steps[0] gives "smoothing", then steps[1] gives "max". Key names are listed without
    // their paths.
    const auto encoded = toJson (band);
    EXPECT_EQ (testing::internal::GetCapturedStderr(),
               "Wrote the default in place of a number that is not finite: smoothing, max\n");
    const MinMax defaults;
    // The replacement is the member's own default, 0.5 for smoothing and 1.0 for max, not a
    // general zero.
    EXPECT_EQ (encoded["steps"][0]["smoothing"], Json (defaults.smoothing));
    EXPECT_EQ (encoded["steps"][1]["max"], Json (defaults.max));
    EXPECT_EQ (encoded["range"]["min"], Json (0.25));
    // "max" is required, so writing null there would have made the output impossible to read back.
    EXPECT_EQ (fromJson<Band> (encoded).steps[1].max, defaults.max);
}

TEST (SchemaDecoding, ObjectsThatCannotMoveAreDecodedInPlaceBehindTheirPointer)
{
    const auto level = fromJson<std::shared_ptr<Level>> (Json::parse (R"({"value": 0.25})"));
    EXPECT_EQ (level->value.load(), 0.25f);
    // An empty object is valid because the only key is optional; the object behind the pointer
    // keeps its initial 0.5.
    EXPECT_EQ (fromJson<std::shared_ptr<Level>> (Json::object())->value.load(), 0.5f);
    EXPECT_THROW (fromJson<std::shared_ptr<Level>> (Json::parse (R"({"value": "loud"})")), DecodingError);
    // The object is encoded through a reference, since it cannot be copied.
    EXPECT_EQ (toJson (*level), Json::parse (R"({"value": 0.25})"));
}

} // namespace
} // namespace qv::test
