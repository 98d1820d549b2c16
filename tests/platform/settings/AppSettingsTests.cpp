/*
 * Writes settings files into a temporary home and checks how they are read. A missing file counts
 * as empty settings, a good one fills the fields, and a malformed one is an error from read() but
 * empty settings plus one line on stderr from current(). Both functions look at the file again on
 * each call, so a test can rewrite it and read again in the same process. API keys sit in most of
 * the broken files to prove that no message repeats them.
 */
#include "platform/settings/AppSettings.h"

#include "platform/files/AtomicFile.h"
#include "support/ResultTesting.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace qv {
namespace {

// Stands in for an API key. It is long and distinctive, so finding it in a message can only mean
// that the key leaked.
constexpr const char* secret = "k3y-0f-thirty-two-characters-xyz";

class AppSettingsTest : public ::testing::Test
{
protected:
    // Both variables are redirected before a test body runs, so AppSettings::file() points into
    // the temporary folder and the settings of the person running the tests are neither read nor
    // overwritten.
    AppSettingsTest()
    {
        environment.set ("HOME", home.path.string());
        environment.set ("XDG_CONFIG_HOME", (home / "config").string());
    }

    void writeSettings (const std::string& text) { writeFileAtomically (AppSettings::file(), text); }

    testing::TemporaryFolder home;
    testing::ScopedEnvironment environment;
};

TEST_F (AppSettingsTest, TheFileLivesInTheApplicationSupportFolder)
{
    // The path lies under XDG_CONFIG_HOME, which takes precedence over HOME when both are set.
    EXPECT_EQ (AppSettings::file(), home / "config" / "Quorvela" / "settings.json");
}

TEST_F (AppSettingsTest, WithoutAFileEverySettingIsEmptyAndNothingIsWrong)
{
    const auto reading = AppSettings::read();
    ASSERT_TRUE (testing::succeeded (reading));
    EXPECT_EQ (*reading, AppSettings {});
}

TEST_F (AppSettingsTest, ReadsEverySettingAndTreatsNullOrAbsentAsEmpty)
{
    // The raw string is closed and reopened around the key so that the shared constant can be put
    // in. Inside it, the quotes need no escaping.
    writeSettings (std::string (R"({
        "online_service_base_url": "http://127.0.0.1:8080/api",
        "gif_service_base_url": "http://127.0.0.1:8081/v1/gifs",
        "gif_service_api_key": ")") + secret + R"(",
        "stock_video_api_key": null,
        "update_public_key": "c2lnbmluZyBrZXkgb2YgdGhlIHVwZGF0ZXMgISEhISE="
    })");

    const auto reading = AppSettings::read();
    ASSERT_TRUE (testing::succeeded (reading));
    EXPECT_EQ (reading->onlineServiceBaseURL, "http://127.0.0.1:8080/api");
    EXPECT_EQ (reading->gifServiceBaseURL, "http://127.0.0.1:8081/v1/gifs");
    EXPECT_EQ (reading->gifServiceAPIKey, secret);
    EXPECT_EQ (reading->stockVideoAPIKey, "");
    EXPECT_EQ (reading->updatePublicKey, "c2lnbmluZyBrZXkgb2YgdGhlIHVwZGF0ZXMgISEhISE=");
}

TEST_F (AppSettingsTest, ReadsTheFileAtEveryUse)
{
    writeSettings (R"({"online_service_base_url": "http://one"})");
    EXPECT_EQ (AppSettings::current().onlineServiceBaseURL, "http://one");
    writeSettings (R"({"online_service_base_url": "http://two"})");
    EXPECT_EQ (AppSettings::current().onlineServiceBaseURL, "http://two");
}

// One broken file and the words its error must contain. The name becomes part of the test's name,
// where GoogleTest accepts letters, digits and underscores but no spaces.
struct MalformedCase
{
    const char* name;
    std::string text;
    const char* problem;
};

class MalformedSettings : public AppSettingsTest, public ::testing::WithParamInterface<MalformedCase>
{
};

// Each malformed file is an error that names the problem, gives no setting at all (so a half-read
// file never turns a feature on) and never repeats the secret it holds.
TEST_P (MalformedSettings, IsAnErrorWithEmptySettingsThatNeverShowsASecret)
{
    writeSettings (GetParam().text);

    const auto reading = AppSettings::read();
    ASSERT_FALSE (reading.has_value());
    // The message must name the file as well as the problem, so that a user knows what to mend.
    EXPECT_NE (reading.error().find ("settings.json"), std::string::npos) << reading.error();
    EXPECT_NE (reading.error().find (GetParam().problem), std::string::npos) << reading.error();
    EXPECT_EQ (reading.error().find (secret), std::string::npos) << reading.error();
    // Asking a failed reading for its value throws, so a caller that forgets to check cannot carry
    // on with partly read settings.
    EXPECT_THROW ((void) reading.value(), std::bad_variant_access) << "an error gives no settings at all";
}

// A correct key entry without its surrounding braces. Most cases put it in front of the broken
// part, so the secret has already been passed when the error arises.
const std::string keyLine = std::string (R"("gif_service_api_key": ")") + secret + "\"";

// The unterminated case breaks off inside the secret, where an error that quotes the nearby text
// would show it. The too deep case is well-formed JSON, yet the parser's nesting limit must refuse
// it before its unknown key is looked at.
INSTANTIATE_TEST_SUITE_P (Files, MalformedSettings, ::testing::Values (
    MalformedCase { "NotJSON", "{" + keyLine + ", \"online_service_base_url\": }", "not valid JSON" },
    MalformedCase { "UnterminatedSecret", std::string (R"({"gif_service_api_key": ")") + secret, "not valid JSON" },
    MalformedCase { "NotAnObject", "[\"" + std::string (secret) + "\"]", "expected an object" },
    MalformedCase { "NumberForAText", "{" + keyLine + R"(, "online_service_base_url": 8080})", "must be a string" },
    MalformedCase { "ObjectForAText", std::string (R"({"stock_video_api_key": {"key": ")") + secret + "\"}}", "must be a string" },
    MalformedCase { "MisspeltKey", "{" + keyLine + R"(, "online_base_url": "http://x"})", "unknown setting \"online_base_url\"" },
    MalformedCase { "TooDeep", "{" + keyLine + R"(, "x": [[[[[[[[[[1]]]]]]]]]]})", "not valid JSON" }),
    [] (const ::testing::TestParamInfo<MalformedCase>& each) { return std::string (each.param.name); });

TEST_F (AppSettingsTest, AMalformedFileIsReportedOnceWhileItStaysBroken)
{
    writeSettings ("{" + keyLine + ", \"stock_video_api_key\": 1}");

    ::testing::internal::CaptureStderr();
    // current() has no error to return: callers get empty settings, and stderr is the only sign of
    // the problem.
    EXPECT_EQ (AppSettings::current(), AppSettings {});
    EXPECT_EQ (AppSettings::current(), AppSettings {});
    const auto printed = ::testing::internal::GetCapturedStderr();

    const auto first = printed.find ("[SETTINGS] ");
    ASSERT_NE (first, std::string::npos) << printed;
    // The search resumes one character after the first tag, so any second report would be found.
    EXPECT_EQ (printed.find ("[SETTINGS] ", first + 1), std::string::npos) << printed;
    EXPECT_NE (printed.find ("stock_video_api_key"), std::string::npos) << printed;
    EXPECT_EQ (printed.find (secret), std::string::npos) << printed;

    // Mended and broken again: the new break is reported again.
    writeSettings ("{}");
    // The value is not needed. Reading a good file is what makes the next break count as new.
    AppSettings::current();
    // This is the same text as the first broken file, so a check that only compared the contents
    // with the last reported ones would stay silent.
    writeSettings ("{" + keyLine + ", \"stock_video_api_key\": 1}");
    ::testing::internal::CaptureStderr();
    AppSettings::current();
    EXPECT_NE (::testing::internal::GetCapturedStderr().find ("[SETTINGS] "), std::string::npos);
}

} // namespace
} // namespace qv
