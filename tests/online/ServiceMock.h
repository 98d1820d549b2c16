#pragma once

#include "support/LocalHttpServer.h"

#include <string>

namespace qv::testing {

// Bodies the online service sends, for the mock service of the tests.
namespace ServiceBodies {

inline std::string user (const std::string& id = "u1")
{
    return R"({"username":"ana","email":"a@b.c","id":")" + id + R"(","createdAt":"2024-01-01"})";
}

inline std::string auth (const std::string& token, const std::string& userId = "u1")
{
    return R"({"exp":1700000000,"token":")" + token + R"(","user":)" + user (userId) + "}";
}

inline std::string refreshed (const std::string& token)
{
    return R"({"exp":1800000000,"refreshedToken":")" + token + R"(","user":)" + user() + "}";
}

inline std::string errors (const std::string& message)
{
    return R"({"errors":[{"message":")" + message + R"("}]})";
}

} // namespace ServiceBodies

// The service's base URL on the server: its path is "/api".
inline std::string serviceBaseURL (const LocalHttpServer& server)
{
    return server.url ("/api");
}

} // namespace qv::testing
