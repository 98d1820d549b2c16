/*
 * Builds, hashes, compares and codes a set of placement controls, each held through its own shared
 * pointer. Decoding points the members at other value objects instead of writing into the old
 * ones, so a reference taken earlier from an accessor does not follow the record. The scale object
 * is the exception: it stays in place through a decode.
 */
#include "values/TransformParams.h"

#include "platform/Hashing.h"
#include "platform/coding/JsonSchema.h"
#include "values/BoolValue.h"
#include "values/FloatValue.h"

namespace qv {

namespace {

// Scale still has this value after a decode into a new record, since no key sets it.
constexpr float initialFloat = 0.5f;

using FloatRef = std::shared_ptr<FloatValue>;
using BoolRef = std::shared_ptr<BoolValue>;

} // namespace

TransformParams::TransformParams()
    : positionX (FloatValue::make (initialFloat)),
      positionY (FloatValue::make (initialFloat)),
      sizeWidth (FloatValue::make (initialFloat)),
      sizeHeight (FloatValue::make (initialFloat)),
      scaleValue (FloatValue::make (initialFloat)),
      lockScale (std::make_shared<BoolValue> (true)),
      edgesBlack (std::make_shared<BoolValue> (true))
{
}

std::size_t TransformParams::hashValue() const noexcept
{
    // Covers exactly the six values operator== compares; mixing in one that equality ignores, such
    // as scale, could give equal records different hashes.
    std::size_t seed = 0;
    seed = combineHash (seed, positionX->hashValue());
    seed = combineHash (seed, positionY->hashValue());
    seed = combineHash (seed, lockScale->hashValue());
    seed = combineHash (seed, edgesBlack->hashValue());
    seed = combineHash (seed, sizeWidth->hashValue());
    return combineHash (seed, sizeHeight->hashValue());
}

bool TransformParams::operator== (const TransformParams& other) const noexcept
{
    // Compares the objects pointed to; comparing the shared pointers would only ask whether both
    // records hold the same objects.
    return *positionX == *other.positionX && *positionY == *other.positionY && *lockScale == *other.lockScale
           && *edgesBlack == *other.edgesBlack && *sizeWidth == *other.sizeWidth && *sizeHeight == *other.sizeHeight;
}

Json JsonCoder<TransformParams>::encode (const TransformParams& transform)
{
    Json object = Json::object();
    object["x"] = JsonCoder<FloatValue>::encode (*transform.positionX);
    object["y"] = JsonCoder<FloatValue>::encode (*transform.positionY);
    object["locked_scale"] = JsonCoder<BoolValue>::encode (*transform.lockScale);
    object["width"] = JsonCoder<FloatValue>::encode (*transform.sizeWidth);
    object["height"] = JsonCoder<FloatValue>::encode (*transform.sizeHeight);
    object["black_edges"] = JsonCoder<BoolValue>::encode (*transform.edgesBlack);
    return object;
}

void JsonCoder<TransformParams>::decodeInto (TransformParams& transform, const Json& json, const CodingPath& path)
{
    // A value that is no object reaches the caller unwrapped.
    requireObject (json, path);

    decodeGuarded<JsonCoder<TransformParams>> (path, [&] {
        // Members are replaced one by one with no rollback: if "height" fails, the five decoded
        // before it have already changed, so a record whose decoding threw is a mix of old and
        // new.
        transform.positionX = decodeMember<FloatRef> (json, "x", path);
        transform.positionY = decodeMember<FloatRef> (json, "y", path);
        transform.lockScale = decodeMemberIfPresent<BoolRef> (json, "locked_scale", path)
                                  .value_or (std::make_shared<BoolValue> (true));
        // Unlike a new transform, a file without the key means black edges off.
        transform.edgesBlack = decodeMemberIfPresent<BoolRef> (json, "black_edges", path)
                                   .value_or (std::make_shared<BoolValue> (false));
        transform.sizeWidth = decodeMember<FloatRef> (json, "width", path);
        transform.sizeHeight = decodeMember<FloatRef> (json, "height", path);
    });
}

} // namespace qv
