/*
 * Builds requests for the shader site, sends them through the caching network manager and reads
 * the answers into shader records. A request is plain data, so the message thread can build it and
 * a worker can pass it to perform, which changes none of the client's own members. Paging lives in
 * page and currentResult: searchRequest reads both and may advance the first, and the blocking
 * search adds to the second. A body is cached only after it has decoded.
 */
#include "library/ISFEditorAPI.h"

#include "platform/Console.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JsonCoder.h"

#include <cstdio>

namespace qv {

namespace {

// Answers of the site are lists of small records.
constexpr JsonLimits answerLimits { 8u * 1024u * 1024u, 64 };

std::shared_ptr<const CachingNetworkManager> defaultNetwork()
{
    return std::make_shared<const CachingNetworkManager> (ISFEditorAPI::memoryCapacity, ISFEditorAPI::diskCapacity,
                                                          std::string (ISFEditorAPI::diskPath), CachingNetworkManager::Limits {});
}

// Decodes only for the exception a missing or mistyped member raises; the value is dropped.
void requireText (const Json& record, std::string_view key, const CodingPath& path)
{
    (void) decodeMember<std::string> (record, key, path);
}

// A missing member passes, but one of the wrong type still throws.
void optionalText (const Json& record, std::string_view key, const CodingPath& path)
{
    (void) decodeMemberIfPresent<std::string> (record, key, path);
}

// The record as the site describes a shader: every required member present, every member of
// its type.
void checkShaderRecord (const Json& record, const CodingPath& path)
{
    // This pass only checks and builds nothing. The members are tested in this order, so the error
    // names the first one that breaks the rules.
    requireObject (record, path);
    requireText (record, "id", path);
    requireText (record, "createdAt", path);
    requireText (record, "title", path);
    optionalText (record, "thumbnailCloudinaryId", path);
    optionalText (record, "description", path);
    optionalText (record, "username", path);
    if (const auto type = decodeMemberIfPresent<std::string> (record, "shaderType", path))
        if (*type != "filter" && *type != "generator")
            throw DecodingError::dataCorrupted (path.child ("shaderType"), "Cannot initialize ShaderType from invalid String value " + *type);
    (void) decodeMember<std::vector<std::string>> (record, "publicCategories", path);
    (void) decodeMember<std::vector<std::string>> (record, "privateCategories", path);
    requireText (record, "rawFragmentSource", path);
    requireText (record, "rawVertexSource", path);
    (void) decodeMemberIfPresent<bool> (record, "isFavorite", path);
    optionalText (record, "displayName", path);
}

std::string_view failureLine (ISFEditorAPI::Request::Kind kind)
{
    return kind == ISFEditorAPI::Request::Kind::profile ? "Couldnt fetch shaders" : "Couldnt search shaders";
}

} // namespace

std::vector<ISFShaderResponse> decodeShaderSiteAnswer (std::string_view body)
{
    const auto json = parseJson (body, answerLimits);
    const CodingPath root;
    // Must come before get_ref below, which needs the value to be an object.
    requireObject (json, root);
    // Looked up by hand so that a missing list and a member that is no array give different
    // errors.
    const auto* list = detail::findMember (json.get_ref<const Json::object_t&>(), "shaders");
    if (list == nullptr)
        throw DecodingError::keyNotFound (root, "shaders");
    const auto listPath = root.child ("shaders");
    if (! list->is_array())
        throw DecodingError::typeMismatch (listPath, "Expected to decode Array<Any> but found " + std::string (detail::jsonTypeDescription (*list)) + " instead.");

    std::vector<ISFShaderResponse> shaders;
    shaders.reserve (list->size());
    for (std::size_t index = 0; index < list->size(); ++index)
    {
        const auto itemPath = listPath.child (index);
        // The strict check runs before the decoder, so a record that breaks the site's rules fails
        // the whole answer and no partial list is returned.
        checkShaderRecord ((*list)[index], itemPath);
        shaders.push_back (JsonCoder<ISFShaderResponse>::decode ((*list)[index], itemPath));
    }
    return shaders;
}

ISFEditorAPI::ISFEditorAPI (std::string siteAddress, std::string imageHostAddress,
                            std::shared_ptr<const CachingNetworkManager> network)
    : site (std::move (siteAddress)), imageHost (std::move (imageHostAddress)),
      manager (network != nullptr ? std::move (network) : defaultNetwork())
{
}

std::string ISFEditorAPI::baseShadersURL() const
{
    return site + "/api/";
}

std::string ISFEditorAPI::baseSearchURL() const
{
    return baseShadersURL() + "search";
}

std::string ISFEditorAPI::siteHostName() const
{
    std::string_view rest (site);
    if (const auto scheme = rest.find ("://"); scheme != std::string_view::npos)
        rest.remove_prefix (scheme + 3);
    // The path goes before the at sign is looked for, or an at sign inside the path would be taken
    // for the end of a user name.
    rest = rest.substr (0, rest.find_first_of ("/?#"));
    if (const auto at = rest.rfind ('@'); at != std::string_view::npos)
        rest.remove_prefix (at + 1);
    // A bracketed IPv6 host has colons of its own, so it is cut after the bracket: "[::1]:8080"
    // gives "[::1]". Without a closing bracket npos + 1 wraps to 0 and the result is empty.
    if (! rest.empty() && rest.front() == '[')
        return std::string (rest.substr (0, rest.find (']') + 1));
    return std::string (rest.substr (0, rest.find (':')));
}

ISFEditorAPI::Request ISFEditorAPI::profileRequest (std::string_view username) const
{
    return { Request::Kind::profile, baseShadersURL() + percentEncode (username) + "/profile", {} };
}

ISFEditorAPI::Request ISFEditorAPI::searchRequest (std::string_view query, bool isLayer, bool loadMore)
{
    // Building a load-more request already changes the state, so build it once for each page
    // wanted. Nothing here sets page or currentResult back; a caller starting a new search has to
    // zero both, or it continues from the old position. With page 0 and 20 results received, a
    // load-more asks for page 1 from 20.
    if (loadMore)
        ++page;
    Request request { Request::Kind::search, baseSearchURL(), {} };
    request.queryItems = {
        { "q", std::string (query) },
        { "page", std::to_string (page) },
        { "showPrivate", "false" },
        { "from", std::to_string (currentResult) },
    };
    // Only the empty query is sorted by popularity; a typed query sends no sort or category.
    if (query.empty())
    {
        request.queryItems.emplace_back ("sort", "Popularity \u2193");
        if (! isLayer)
            request.queryItems.emplace_back ("category", "Color Effects");
    }
    return request;
}

ISFEditorAPI::Reply ISFEditorAPI::perform (const Request& request, const std::atomic<bool>* cancel) const
{
    if (site.empty())
        return failure (std::string ("No shader site address is set."));

    CachingNetworkManager::Answer answer;
    try
    {
        // The last argument keeps the manager from caching at once, since a status 200 alone does
        // not prove that the body can be read.
        answer = manager->get (request.url, request.queryItems, cancel, false);
    }
    catch (const HttpError& error)
    {
        return failure ("The shader site could not be reached: " + error.reason());
    }

    if (answer.status != 200)
    {
        const auto reason = "The shader site answered with status " + std::to_string (answer.status) + ".";
        consoleLine (std::string (failureLine (request.kind)) + " " + reason);
        return failure (reason);
    }
    try
    {
        // Decoding throws before keep is reached, so the order of these two calls is what holds an
        // unreadable body out of the cache.
        auto shaders = decodeShaderSiteAnswer (answer.body);
        // Only an answer that reads is kept: a broken one is asked for again next time.
        manager->keep (answer);
        return shaders;
    }
    catch (const DecodingError& error)
    {
        consoleLine (std::string (failureLine (request.kind)) + " " + error.describe());
        return failure ("The shader site's answer could not be read: " + error.describe());
    }
}

ISFEditorAPI::Reply ISFEditorAPI::fetchProfile (std::string_view username)
{
    return perform (profileRequest (username));
}

ISFEditorAPI::Reply ISFEditorAPI::search (std::string_view query, bool isLayer, bool loadMore)
{
    auto reply = perform (searchRequest (query, isLayer, loadMore));
    // Only an answer that was read counts. A caller that uses searchRequest and perform directly
    // must add the number of shaders itself, or the next request sends an old "from".
    if (reply)
        currentResult += static_cast<int> (reply.value().size());
    return reply;
}

std::optional<std::string> ISFEditorAPI::link (const ISFShaderResponse& shader) const
{
    if (site.empty())
        return std::nullopt;
    return site + "/shaders/" + shader.id();
}

std::optional<std::string> ISFEditorAPI::thumbnail (const ISFShaderResponse& shader) const
{
    if (! shader.thumbnailCloudinaryId() || imageHost.empty())
        return std::nullopt;
    // Printed without decimals, since the size goes into the address as a whole number: 32.0
    // becomes "32" and the path part "c_fill,h_32,w_32/" followed by the thumbnail's id.
    char size[16];
    std::snprintf (size, sizeof (size), "%.0f", thumbnailSize);
    return imageHost + "c_fill,h_" + size + ",w_" + size + "/" + *shader.thumbnailCloudinaryId();
}

} // namespace qv
