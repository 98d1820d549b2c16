// Lists in project, track and chain records are bounded in length as well as the document in
// bytes: a list at its bound reads, one element more fails with the bound before any element of
// it is built.

#include "ProjectTestSupport.h"

#include "project/RecordBounds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qv {
namespace {

Json itemRecord()
{
    return { { "is_enabled", true }, { "renderer", { { "empty", Json::object() } } } };
}

Json chainRecord (Json items = Json::array())
{
    return { { "video_effects", std::move (items) }, { "name", "Chain" } };
}

Json trackRecord (Json chains = Json::array ({ chainRecord() }))
{
    return { { "modules", std::move (chains) } };
}

Json projectRecord (Json tracks)
{
    return { { "tracks", std::move (tracks) } };
}

Json repeated (const Json& element, std::size_t count)
{
    return Json::array_t (count, element);
}

struct BoundCase
{
    const char* what;
    std::size_t bound;
    Json element;
    // The project whose one bounded list is `list`.
    std::function<Json (Json list)> project;
    // How many elements the read project holds in that list.
    std::function<std::size_t (const Project&)> count;
    std::string message;
};

const Track& firstTrack (const Project& project)
{
    return *project.tracks().get().front();
}

const Chain& firstChain (const Project& project)
{
    return *firstTrack (project).modules().get().front();
}

class RecordBounds : public ::testing::TestWithParam<BoundCase>
{
};

TEST_P (RecordBounds, AListAtItsBoundReadsAndOneMoreFailsBeforeAnyIsBuilt)
{
    const auto& c = GetParam();
    const auto read = fromJson<std::shared_ptr<Project>> (c.project (repeated (c.element, c.bound)));
    EXPECT_EQ (c.count (*read), c.bound);

    // Elements that are no records at all: read one by one, the first would fail as itself.
    ::testing::internal::CaptureStderr();
    std::string error;
    try
    {
        fromJson<std::shared_ptr<Project>> (c.project (repeated (Json (1), c.bound + 1)));
        ADD_FAILURE() << "a list past its bound was read";
    }
    catch (const DecodingError& failure)
    {
        error = failure.describe();
    }
    const auto console = ::testing::internal::GetCapturedStderr();
    const auto reported = error + "\n" + console;
    EXPECT_NE (reported.find (c.message + "; this one holds " + std::to_string (c.bound + 1) + "."), std::string::npos)
        << reported;
    EXPECT_EQ (reported.find ("Expected to decode"), std::string::npos) << reported;
}

INSTANTIATE_TEST_SUITE_P (
    Lists, RecordBounds,
    ::testing::Values (
        BoundCase { "tracks", recordBounds::tracksPerProject, trackRecord(), [] (Json list) { return projectRecord (std::move (list)); },
                    [] (const Project& p) { return p.tracks().get().size(); }, "A project holds at most 256 tracks" },
        BoundCase { "chains", recordBounds::chainsPerTrack, chainRecord(),
                    [] (Json list) { return projectRecord (Json::array ({ trackRecord (std::move (list)) })); },
                    [] (const Project& p) { return firstTrack (p).modules().get().size(); },
                    "A track holds at most 64 chains" },
        BoundCase { "locked effects", recordBounds::itemsPerList, itemRecord(),
                    [] (Json list) {
                        auto track = trackRecord();
                        track["locked_effects"] = std::move (list);
                        return projectRecord (Json::array ({ track }));
                    },
                    [] (const Project& p) { return firstTrack (p).lockedEffects().get().size(); },
                    "A track holds at most 256 locked effects" },
        BoundCase { "items", recordBounds::itemsPerList, itemRecord(),
                    [] (Json list) { return projectRecord (Json::array ({ trackRecord (Json::array ({ chainRecord (std::move (list)) })) })); },
                    [] (const Project& p) { return firstChain (p).videoEffects().get().size(); },
                    "A chain holds at most 256 items" },
        BoundCase { "items after the feedback", recordBounds::itemsPerList, itemRecord(),
                    [] (Json list) {
                        auto chain = chainRecord();
                        chain["post_feedback"] = std::move (list);
                        return projectRecord (Json::array ({ trackRecord (Json::array ({ chain })) }));
                    },
                    [] (const Project& p) { return firstChain (p).postFeedback().get().size(); },
                    "A chain holds at most 256 items after its feedback" }),
    [] (const ::testing::TestParamInfo<BoundCase>& info) {
        std::string name;
        for (const char c : std::string (info.param.what))
            if (c != ' ')
                name += c;
        return name;
    });

TEST (RecordBounds, TooManyTracksIsTheErrorItselfNotThePlainMismatch)
{
    // Whoever opens the file is told the bound: the project's own failure would only say
    // "Wrong type for Project".
    try
    {
        fromJson<std::shared_ptr<Project>> (projectRecord (repeated (Json (1), recordBounds::tracksPerProject + 1)));
        FAIL() << "read";
    }
    catch (const DecodingError& error)
    {
        EXPECT_EQ (error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ (error.pathString(), "tracks");
        EXPECT_EQ (error.description(), "A project holds at most 256 tracks; this one holds 257.");
    }
}

TEST (RecordBounds, ALegacyFirstLayerCountsAsAnItem)
{
    // The legacy layer is read in front of the items: a full list and a legacy layer pass the bound.
    auto chain = chainRecord (repeated (itemRecord(), recordBounds::itemsPerList));
    chain["layer"] = itemRecord();
    ::testing::internal::CaptureStderr();
    EXPECT_THROW (fromJson<std::shared_ptr<Chain>> (chain), DecodingError);
    const auto console = ::testing::internal::GetCapturedStderr();
    EXPECT_NE (console.find ("A chain holds at most 256 items; this one holds 257."), std::string::npos) << console;

    chain["video_effects"].erase (chain["video_effects"].begin());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ (fromJson<std::shared_ptr<Chain>> (chain)->videoEffects().get().size(), recordBounds::itemsPerList);
    ::testing::internal::GetCapturedStderr();
}

} // namespace
} // namespace qv
