/*
 * Pins down the JSON of the service's records in both directions: the text that request bodies are
 * written as, and which texts are accepted when read. Bodies are mostly compared as whole compact
 * strings, so key order counts as well as content. For reading, decodeJsonText gives a value to
 * inspect, while reads() turns a DecodingError into false for the texts that must be refused.
 */
#include "online/PayloadAuth.h"
#include "online/PayloadChain.h"
#include "online/PayloadEnvelopes.h"
#include "online/PayloadError.h"
#include "online/PayloadGlobalData.h"
#include "online/PayloadRequests.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr const char* userJson = R"({"username":"ana","email":"a@b.c","id":"u1","createdAt":"2024-01-01"})";

// Splices the user object between head and tail. Head must stop right after a key's colon, and
// tail must close what head opened; the default closes a single object.
std::string withUser (const std::string& head, const std::string& tail = "}")
{
    return head + userJson + tail;
}

// Only a DecodingError counts as unreadable. Another exception passes through and fails the test,
// so false can't hide a different failure.
template <class T>
bool reads (const std::string& text)
{
    try
    {
        (void) decodeJsonText<T> (text);
        return true;
    }
    catch (const DecodingError&)
    {
        return false;
    }
}

TEST (ServicePayloads, RequestBodiesWriteTheServiceKeysInOrderAndLeaveOutEmptyOptionals)
{
    EXPECT_EQ (compactJson (toJson (LoginPayload { "a@b.c", "pw" })), R"({"email":"a@b.c","password":"pw"})");
    EXPECT_EQ (compactJson (toJson (RegisterPayload { "a@b.c", "ana", true, "pw" })),
               R"({"email":"a@b.c","username":"ana","newsletter":true,"password":"pw"})");
    // Without a name the key is left out altogether, not written as null.
    EXPECT_EQ (compactJson (toJson (PayloadChainCreate { std::nullopt, "a/b+", "u1", true })),
               R"({"code":"a/b+","creator":"u1","isPublic":true})");
    EXPECT_EQ (toJson (PayloadChainCreate { "Glow", "c", "u1", false }).at ("name"), "Glow");
    EXPECT_EQ (compactJson (toJson (ChainLike { "c1" })), R"({"id":"c1"})");
    EXPECT_EQ (compactJson (toJson (PayloadUserForgotPassword { "a@b.c" })), R"({"email":"a@b.c"})");
    EXPECT_EQ (compactJson (toJson (decodeJsonText<PayloadGlobalData> ("{}"))), "{}");
}

TEST (ServicePayloads, UserAndSessionRecordsNeedTheirRequiredFields)
{
    const auto user = decodeJsonText<User> (userJson);
    EXPECT_EQ (user.createdAt, "2024-01-01");
    EXPECT_FALSE (user.instagram.has_value());
    EXPECT_FALSE (user.youtube.has_value());
    EXPECT_FALSE (reads<User> (R"({"username":"ana","email":"a@b.c","id":"u1"})"));

    const auto auth = decodeJsonText<PayloadAuth> (withUser (R"({"exp":1700000000,"token":"t","user":)"));
    EXPECT_EQ (auth.exp, 1700000000);
    EXPECT_EQ (auth.user.id, "u1");
    // The inner user lacks createdAt, which is enough to refuse the whole session.
    EXPECT_FALSE (reads<PayloadAuth> (R"({"exp":1,"token":"t","user":{"username":"a","email":"e","id":"i"}})"));
    EXPECT_FALSE (reads<PayloadAuth> (withUser (R"({"exp":"soon","token":"t","user":)")));
    EXPECT_TRUE (reads<PayloadRefreshAuth> (withUser (R"({"exp":1,"refreshedToken":"t2","user":)")));
    // The renewed token must stand under refreshedToken; under token, as in a sign-in answer, the
    // record is refused.
    EXPECT_FALSE (reads<PayloadRefreshAuth> (withUser (R"({"exp":1,"token":"t2","user":)")));
}

TEST (ServicePayloads, SharedChainsReadLikesLenientlyAndTheCreatorStrictly)
{
    // A null likes reads the same as a missing one, whereas the creator must be a complete user
    // object: a bare id or a user without createdAt is refused below.
    const auto chain = decodeJsonText<PayloadChain> (withUser (R"({"id":"c1","code":"x","isPublic":true,"likes":null,"creator":)"));
    EXPECT_FALSE (chain.likes.has_value());
    EXPECT_FALSE (chain.name.has_value());
    EXPECT_FALSE (reads<PayloadChain> (R"({"id":"c1","code":"x","isPublic":true,"creator":"u1"})"));
    EXPECT_FALSE (reads<PayloadChain> (R"({"id":"c1","code":"x","isPublic":true,"creator":{"username":"a","email":"e","id":"i"}})"));

    auto liked = decodeJsonText<PayloadChain> (withUser (R"({"id":"c1","code":"x","isPublic":true,"likes":[{"userId":"a"},{"userId":"b"}],"creator":)"));
    auto reordered = liked;
    // The same likes in another order make a different record, since equality compares the lists
    // position by position.
    std::swap ((*reordered.likes)[0], (*reordered.likes)[1]);
    EXPECT_NE (liked, reordered);
}

TEST (ServicePayloads, EnvelopesAndTheErrorRecordFollowTheirRules)
{
    // An empty list is still an error record: the errors key has to be there, but it needs no
    // entries.
    EXPECT_EQ (decodeJsonText<PayloadError> (R"({"errors":[]})").errors.size(), 0u);
    EXPECT_FALSE (reads<PayloadError> (R"({"errors":[{"text":"x"}]})"));
    EXPECT_FALSE (reads<PayloadError> (R"({"success":true})"));

    const auto success = decodeJsonText<PayloadGenericSuccess> (R"({"success":true})");
    EXPECT_TRUE (success.success);
    EXPECT_FALSE (success.message.has_value());

    // The tail closes the chain record, the docs array and the page, in that order.
    const auto page = decodeJsonText<PayloadCollection<PayloadChain>> (
        withUser (R"({"totalDocs":1,"page":1,"docs":[{"id":"c1","code":"x","isPublic":false,"creator":)", "}]}"));
    ASSERT_EQ (page.docs.size(), 1u);
    EXPECT_EQ (page.docs[0].id, "c1");
    // Both totalDocs and page are required, even when docs is empty.
    EXPECT_FALSE (reads<PayloadCollection<PayloadChain>> (R"({"docs":[],"page":1})"));
    EXPECT_FALSE (reads<PayloadCollection<PayloadChain>> (R"({"docs":[],"totalDocs":0})"));

    const auto created = decodeJsonText<PayloadCreated<User>> (std::string (R"({"message":"made","doc":)") + userJson + "}");
    EXPECT_EQ (created.doc.username, "ana");
    EXPECT_FALSE (reads<PayloadCreated<User>> (std::string (R"({"doc":)") + userJson + "}"));
}

} // namespace
} // namespace qv
