/*
 * Fixes the vocabulary of parameter sources and the record that maps a parameter to one of them.
 * The vocabulary tests tie enum order, stored names, display names, shortcut keys and menu labels
 * together, so that stored names keep decoding to the same source. The record tests set its two
 * ways in apart: construction rewrites the numbered globals and builds the names, while decoding
 * takes the stored fields as they are. They also pin down equality, key order and the kind of
 * error for each sort of broken record.
 */
#include "values/ParameterSourceData.h"

#include <gtest/gtest.h>

#include <set>

namespace qv::test {

namespace {

// U+2303, the Control-key sign the source menu shows before a key.
const std::string control = "\u2303";

} // namespace

//==============================================================================
// The source vocabulary.

TEST (ParameterSource, TableGivesRawValueDisplayNameKeyAndLabel)
{
    struct Row
    {
        ParameterSource source;
        const char* raw;
        const char* display;
        std::optional<char> key;
        std::string label;
    };

    // A label is the display name, and for a source with a key also a space, the Control sign and
    // the key in upper case: 'f' gives "F" after the sign. The rows leave out global2, global3,
    // global4, global6 and global7; the next test walks the whole table.
    const Row rows[] = {
        { ParameterSource::audioUnit,        "audioUnit",        "AUv3",          std::nullopt, "AUv3" },
        { ParameterSource::time,             "time",             "Time",          std::nullopt, "Time" },
        { ParameterSource::fader,            "fader",            "Fader",         'f',          "Fader " + control + "F" },
        { ParameterSource::lfo,              "lfo",              "LFO",           'l',          "LFO " + control + "L" },
        { ParameterSource::sequencer,        "sequencer",        "Sequencer",     's',          "Sequencer " + control + "S" },
        { ParameterSource::color,            "color",            "Color",         'c',          "Color " + control + "C" },
        { ParameterSource::quorvelaListener, "quorvelaListener", "Quorvela Echo", 'k',          "Quorvela Echo " + control + "K" },
        { ParameterSource::audioLow,         "audioLow",         "Audio Bass",    'b',          "Audio Bass " + control + "B" },
        { ParameterSource::audioHigh,        "audioHigh",        "Audio Highs",   'h',          "Audio Highs " + control + "H" },
        { ParameterSource::mod1,             "mod1",             "Mod 1",         'q',          "Mod 1 " + control + "Q" },
        { ParameterSource::mod2,             "mod2",             "Mod 2",         'w',          "Mod 2 " + control + "W" },
        { ParameterSource::mod3,             "mod3",             "Mod 3",         'e',          "Mod 3 " + control + "E" },
        { ParameterSource::global,           "global",           "Global",        'g',          "Global " + control + "G" },
        { ParameterSource::global1,          "global1",          "Global 1",      std::nullopt, "Global 1" },
        { ParameterSource::global5,          "global5",          "Global 5",      std::nullopt, "Global 5" },
        { ParameterSource::global8,          "global8",          "Global 8",      std::nullopt, "Global 8" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.raw);
        EXPECT_EQ (rawValue (row.source), row.raw);
        EXPECT_EQ (displayName (row.source), row.display);
        EXPECT_EQ (keyEquivalent (row.source), row.key);
        EXPECT_EQ (menuLabel (row.source), row.label);
        // The lookup has to undo rawValue, or a stored name would come back as another source.
        EXPECT_EQ (parameterSourceFromRawValue (row.raw), row.source);
    }
}

TEST (ParameterSource, AllCasesInDeclarationOrderSurviveJson)
{
    ASSERT_EQ (parameterSourceTable.size(), 21u);
    std::set<std::string_view> raws;
    for (std::size_t i = 0; i < parameterSourceTable.size(); ++i)
    {
        const auto source = parameterSourceTable[i].source;
        // The position in the table equals the enum value, so a source added to one has to go to
        // the same place in the other.
        EXPECT_EQ (static_cast<std::size_t> (source), i);
        EXPECT_EQ (toJson (source), Json (std::string (rawValue (source))));
        EXPECT_EQ (fromJson<ParameterSource> (toJson (source)), source);
        raws.insert (rawValue (source));
    }
    // The set drops duplicates, so 21 entries mean that no two sources share a stored name.
    EXPECT_EQ (raws.size(), 21u);
    EXPECT_EQ (fromJson<ParameterSource> (Json ("global5")), ParameterSource::global5);
}

TEST (ParameterSource, OnlyGlobalAndListenerCarryAChannel)
{
    // Goes over the whole table, so a new source that carries a channel has to be named here too.
    // The numbered globals give false: their number is part of the source.
    for (const auto& row : parameterSourceTable)
        EXPECT_EQ (carriesChannel (row.source),
                   row.source == ParameterSource::global || row.source == ParameterSource::quorvelaListener)
            << row.rawValue;
}

TEST (ParameterSource, UnknownNamesGiveNoSource)
{
    // In turn a name that does not exist, a display name where the lower-case stored name is
    // needed, and a number past the last global.
    EXPECT_EQ (parameterSourceFromRawValue ("volume"), std::nullopt);
    EXPECT_EQ (parameterSourceFromRawValue ("Fader"), std::nullopt);
    EXPECT_EQ (parameterSourceFromRawValue ("global9"), std::nullopt);

    try
    {
        fromJson<ParameterSource> (Json ("volume"));
        FAIL() << "decoded an unknown source";
    }
    catch (const DecodingError& error)
    {
        EXPECT_EQ (error.kind(), DecodingError::Kind::dataCorrupted);
    }
    // A number is no source either, although the enum values are numbers: sources are stored by
    // name, not by position.
    EXPECT_THROW (fromJson<ParameterSource> (Json (3)), DecodingError);
}

//==============================================================================
// The mapping record.

TEST (ParameterSourceData, ConstructionFoldsLegacyGlobalsAndBuildsNamesFromTheArguments)
{
    struct Row
    {
        ParameterSource source;
        std::int64_t channel;
        ParameterSource storedSource;
        std::int64_t storedChannel;
        std::string name;
        std::string channelName;
    };

    // A numbered global is stored as global with a channel counted from 0, so global3 becomes
    // channel 2 and global1 becomes channel 0, even when 6 was passed. The name and channel name
    // still use the arguments, hence "Global 1 6" beside a stored channel of 0. Sources without a
    // channel get an empty channel name, but the number passed is kept, as the 7 for audioUnit
    // shows. A channel of -1 goes through unchanged.
    const Row rows[] = {
        { ParameterSource::global,           2, ParameterSource::global,           2, "Global " + control + "G 2", "Channel 2" },
        { ParameterSource::global3,          0, ParameterSource::global,           2, "Global 3 0",                "Channel 0" },
        { ParameterSource::global5,          0, ParameterSource::global,           4, "Global 5 0",                "Channel 0" },
        { ParameterSource::global1,          6, ParameterSource::global,           0, "Global 1 6",                "Channel 6" },
        { ParameterSource::global8,          0, ParameterSource::global,           7, "Global 8 0",                "Channel 0" },
        { ParameterSource::quorvelaListener, 3, ParameterSource::quorvelaListener, 3, "Quorvela Echo " + control + "K 3", "Channel 3" },
        { ParameterSource::quorvelaListener, -1, ParameterSource::quorvelaListener, -1, "Quorvela Echo " + control + "K -1", "Channel -1" },
        { ParameterSource::fader,            0, ParameterSource::fader,            0, "Fader " + control + "F",   "" },
        { ParameterSource::audioUnit,        7, ParameterSource::audioUnit,        7, "AUv3",                      "" },
        { ParameterSource::time,             0, ParameterSource::time,             0, "Time",                      "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (rawValue (row.source)) + " " + std::to_string (row.channel));
        const ParameterSourceData data (row.source, row.channel);
        EXPECT_EQ (data.source, row.storedSource);
        EXPECT_EQ (data.channel, row.storedChannel);
        EXPECT_EQ (data.name, row.name);
        EXPECT_EQ (data.channelName, row.channelName);
        EXPECT_FALSE (data.id.isNil());
    }
}

TEST (ParameterSourceData, EqualityCoversEveryFieldIncludingTheId)
{
    const ParameterSourceData first (ParameterSource::fader, 0);
    const ParameterSourceData second (ParameterSource::fader, 0);
    // The same arguments give unequal records, since each construction makes its own id. Code
    // looking for the same mapping has to compare fields, not records.
    EXPECT_NE (first, second);

    auto copy = first;
    EXPECT_EQ (copy, first);
    // The id is still shared here, so the channel name alone has to make the difference.
    copy.channelName = "Channel 9";
    EXPECT_NE (copy, first);
}

TEST (ParameterSourceData, JsonWritesFiveKeysInOrderAndReadsThemBack)
{
    const ParameterSourceData data (ParameterSource::quorvelaListener, 3);
    const auto json = toJson (data);

    std::vector<std::string> keys;
    // Walks the keys in the order they are written, so the comparison below fails on a changed
    // order as well as on a changed set.
    for (const auto& [key, value] : json.items())
        keys.push_back (key);
    EXPECT_EQ (keys, (std::vector<std::string> { "id", "source", "channel", "name", "channelName" }));
    EXPECT_EQ (json["source"], "quorvelaListener");
    EXPECT_EQ (json["channel"], 3);
    EXPECT_EQ (json["id"], data.id.toString());

    // Equality includes the id, so this also shows that decoding keeps the stored id and does not
    // make a new one.
    EXPECT_EQ (fromJson<ParameterSourceData> (json), data);
}

TEST (ParameterSourceData, DecodingKeepsStoredFieldsWithoutFolding)
{
    // Starts from a valid record and changes three fields, so the id and channel name are present
    // and decoding has no other reason to fail.
    auto json = toJson (ParameterSourceData (ParameterSource::fader, 0));
    json["source"] = "global3";
    json["channel"] = 5;
    json["name"] = "Legacy";

    const auto decoded = fromJson<ParameterSourceData> (json);
    // The constructor would have made this global with channel 2. Decoding leaves source, channel
    // and name as stored, so code that reads records has to expect numbered globals.
    EXPECT_EQ (decoded.source, ParameterSource::global3);
    EXPECT_EQ (decoded.channel, 5);
    EXPECT_EQ (decoded.name, "Legacy");
}

TEST (ParameterSourceData, DecodingFailsOnAnyMissingOrMistypedKey)
{
    const auto valid = toJson (ParameterSourceData (ParameterSource::global, 1));

    struct Row
    {
        const char* key;
        Json replacement; // null removes the key
        DecodingError::Kind kind;
    };
    // The kinds fall into three groups: an absent key is keyNotFound, a value of the wrong JSON
    // type is typeMismatch (the text "2" is not converted to a number), and text that names no
    // source or forms no id is dataCorrupted.
    const Row rows[] = {
        { "channelName", nullptr, DecodingError::Kind::keyNotFound },
        { "id",          nullptr, DecodingError::Kind::keyNotFound },
        { "name",        nullptr, DecodingError::Kind::keyNotFound },
        { "channel",     "2",     DecodingError::Kind::typeMismatch },
        { "source",      "volume", DecodingError::Kind::dataCorrupted },
        { "id",          "not-a-uuid", DecodingError::Kind::dataCorrupted },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.key);
        // Each row damages its own copy, so exactly one thing is wrong and the error can only come
        // from that key.
        auto json = valid;
        if (row.replacement.is_null())
            json.erase (row.key);
        else
            json[row.key] = row.replacement;

        try
        {
            fromJson<ParameterSourceData> (json);
            FAIL() << "decoded a broken record";
        }
        catch (const DecodingError& error)
        {
            EXPECT_EQ (error.kind(), row.kind) << error.describe();
            // The error arrives directly, without an outer error wrapped around it.
            EXPECT_EQ (error.underlying(), nullptr);
        }
    }
}

} // namespace qv::test
