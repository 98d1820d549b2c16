#include "render/mix/ISFMixer.h"
#include "values/BoolValue.h"
#include "values/ColorValue.h"
#include "values/FloatValue.h"
#include "values/HashedFloat.h"
#include "values/MinMaxValue.h"
#include "values/SelectValue.h"
#include "values/TextValue.h"
#include "values/TransformParams.h"

#include "support/RenderQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

namespace {

// One change to the stored form of a value, and whether the value decoded from it still equals
// the original. An empty pointer stores the value unchanged.
struct Edit
{
    std::string pointer;
    Json replacement;
    bool staysEqual;
};

Json newId()
{
    return toJson (Uuid::random());
}

// Decodes the value's JSON once per edit and compares the result with the original, both ways
// round; an equal copy must also hash alike.
template <class T>
void expectEdits (const T& original, const std::vector<Edit>& edits)
{
    const Json stored = toJson (original);
    for (const auto& edit : edits)
    {
        Json changed = stored;
        if (! edit.pointer.empty())
            changed[Json::json_pointer (edit.pointer)] = edit.replacement;
        const auto copy = fromJson<std::shared_ptr<T>> (changed);

        SCOPED_TRACE ("edit " + edit.pointer + " = " + edit.replacement.dump());
        EXPECT_EQ (*copy == original, edit.staysEqual);
        EXPECT_EQ (original == *copy, edit.staysEqual);
        if (edit.staysEqual)
        {
            EXPECT_EQ (copy->hashValue(), original.hashValue());
        }
    }
}

// Another id with the same hash. The id hash folds the first eight bytes in by XOR, so after
// changing the last byte, first bytes chosen to cancel the change give the old hash again.
Uuid collidingId (const Uuid& id)
{
    Uuid::Bytes bytes = id.data();
    bytes[15] ^= 0x01;
    for (std::size_t i = 0; i < 8; ++i)
        bytes[i] = 0;
    std::uint64_t high = std::hash<Uuid>() (id) ^ std::hash<Uuid>() (Uuid (bytes));
    for (std::size_t i = 8; i-- > 0; high >>= 8)
        bytes[i] = static_cast<std::uint8_t> (high & 0xff);
    return Uuid (bytes);
}

// Decodes the value's JSON with the id at the pointer replaced by a colliding one: the copy
// hashes like the original, yet is another value.
template <class T>
void expectApartDespiteEqualHash (const T& original, const std::string& idPointer)
{
    SCOPED_TRACE (idPointer);
    Json changed = toJson (original);
    auto& id = changed[Json::json_pointer (idPointer)];
    id = toJson (collidingId (fromJson<Uuid> (id)));
    const auto copy = fromJson<std::shared_ptr<T>> (changed);
    ASSERT_EQ (copy->hashValue(), original.hashValue()) << "the fixture must build a hash collision";
    EXPECT_FALSE (*copy == original);
}

} // namespace

TEST (Equality, EqualHashesOfDifferentIdsAreNotEqualValues)
{
    expectApartDespiteEqualHash (*std::make_shared<MinMaxValue>(), "/id");
    expectApartDespiteEqualHash (*std::make_shared<FloatValue> (0.5f), "/id");
    expectApartDespiteEqualHash (*std::make_shared<FloatValue> (0.5f), "/scale/id");
    expectApartDespiteEqualHash (*std::make_shared<ColorValue>(), "/s/id");
    expectApartDespiteEqualHash (*std::make_shared<ISFMixer>(), "/dry_wet/id");
}

TEST (Equality, HashedFloatsMatchByBitsWithBothZerosAlike)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct { float a, b; bool same; } cases[] {
        { 0.0f, -0.0f, true },
        { 0.25f, 0.25f, true },
        { nan, nan, true },
        { 0.25f, std::nextafter (0.25f, 1.0f), false },
        { 1.0f, -1.0f, false },
        { nan, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (sameHashedFloat (c.a, c.b), c.same) << c.a << " vs " << c.b;
        if (c.same)
        {
            EXPECT_EQ (std::hash<float>() (c.a), std::hash<float>() (c.b));
        }
    }
}

TEST (Equality, MinMaxValueComparesIdAndOutput)
{
    // fmod (-1, 1) is -0, which a pass keeps only after another output: the original ends on -0,
    // its decoded copy, whose first pass starts from 0, on +0. The hash takes both as 0.
    const auto original = std::make_shared<MinMaxValue>();
    original->setOffset (0.25f);
    original->setOffset (-1.0f);
    settle();
    ASSERT_TRUE (std::signbit (original->readOutputValue()));
    ASSERT_FALSE (std::signbit (fromJson<std::shared_ptr<MinMaxValue>> (toJson (*original))->readOutputValue()));

    expectEdits (*original, {
        { "", {}, true },
        { "/id", newId(), false },
        { "/offset", 0.25f, false },
        { "/offset", 0.0f, true },
        { "/invert_value", true, false },
        // Settings reach the hash only through the output, which stays 0 for an input of 0.
        { "/max_value", 0.5f, true },
        { "/treshold_max", 0.5f, true },
        { "/smoothing_active", true, true },
        { "/smooth_rise", 0.9f, true },
    });
}

TEST (Equality, BoolValueComparesIdAndState)
{
    const auto value = std::make_shared<BoolValue> (true);
    EXPECT_TRUE (*value == *value);

    // Ids are never stored, so a decoded copy is another value even in the same state.
    EXPECT_FALSE (*fromJson<std::shared_ptr<BoolValue>> (toJson (*value)) == *value);
    EXPECT_FALSE (BoolValue (true) == *value);
}

TEST (Equality, FloatValueComparesIdInputAndScale)
{
    const auto original = std::make_shared<FloatValue> (0.0f);
    expectEdits (*original, {
        { "", {}, true },
        { "/id", newId(), false },
        { "/input_value", 0.5f, false },
        { "/input_value", -0.0f, true },
        { "/scale/id", newId(), false },
        { "/scale/offset", 0.25f, false },
        { "/isf_scaling", Json { { "min", -1.0f }, { "max", 2.0f } }, true },
        { "/default_value", 0.75f, true },
        { "/scale/smooth_fall", 0.9f, true },
    });
}

TEST (Equality, ColorValueComparesItsThreeFloats)
{
    const auto original = std::make_shared<ColorValue>();
    expectEdits (*original, {
        { "", {}, true },
        { "/h/id", newId(), false },
        { "/s/input_value", 0.125f, false },
        { "/v/scale/offset", 0.25f, false },
        { "/h/isf_scaling", Json { { "min", 0.0f }, { "max", 360.0f } }, true },
    });

    // Passes move the rendered values and the colour caches, neither of which is hashed; the
    // caches follow the rendered values one pass behind.
    const auto copy = fromJson<std::shared_ptr<ColorValue>> (toJson (*original));
    onRenderQueue ([&] {
        copy->render (nullptr, nullptr);
        copy->render (nullptr, nullptr);
    });
    settle();
    ASSERT_NE (copy->cachedRGB(), original->cachedRGB());
    EXPECT_TRUE (*copy == *original);
}

TEST (Equality, TransformParamsCompareTheirSwitchesToo)
{
    const auto transform = std::make_shared<TransformParams>();
    EXPECT_TRUE (*transform == *transform);

    // The floats keep their ids through JSON, the switches do not: the copy differs by them alone.
    const auto copy = fromJson<std::shared_ptr<TransformParams>> (toJson (*transform));
    EXPECT_TRUE (copy->x() == transform->x());
    EXPECT_TRUE (copy->height() == transform->height());
    EXPECT_FALSE (*copy == *transform);
    EXPECT_FALSE (TransformParams() == *transform);
}

TEST (Equality, TextValueComparesTheTextAlone)
{
    const auto original = std::make_shared<TextValue>();
    original->setValue ("first words");
    expectEdits (*original, {
        { "", {}, true },
        { "/id", newId(), true },
        { "/value", "other words", false },
        { "/value", "", false },
    });
}

TEST (Equality, SelectValueComparesIndexOptionsAndChosenLabel)
{
    const auto original = std::make_shared<SelectValue> (std::vector<std::string> { "a", "b", "c" }, 1);
    expectEdits (*original, {
        { "", {}, true },
        { "/selected", 2, false },
        { "/options", Json { "a", "b", "x" }, false },
        { "/options", Json { "a", "b", "c", "d" }, false },
        { "/options", Json { "ab", "", "c" }, false },
    });

    // Same index and options, but the label chosen at construction stays with each value.
    SelectValue movedAway ({ "a", "b" }, 1);
    movedAway.setSelected (0);
    EXPECT_FALSE (movedAway == SelectValue ({ "a", "b" }, 0));
    EXPECT_TRUE (SelectValue ({ "a", "b" }, 1) == SelectValue ({ "a", "b" }, 1));
}

TEST (Equality, ISFMixerComparesModeAndDryWet)
{
    const auto original = std::make_shared<ISFMixer> (BlendMode::mix, true);
    expectEdits (*original, {
        { "", {}, true },
        { "/blend_mode", "add", false },
        { "/blend_mode", "mixBO", false },
        { "/dry_wet/id", newId(), false },
        { "/dry_wet/input_value", 0.5f, false },
        { "/black_out/is_on", false, true },
    });
}

} // namespace qv::test
