#pragma once

#include "library/CachingNetworkManager.h"
#include "platform/Result.h"
#include "render/wrapper/ISFShaderResponse.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The client of the ISF shader-sharing site: builds its account and search requests and reads
// their answers into shader records. Requests are built and the paging is kept on the message
// thread; perform blocks and runs on a worker thread. Made over the site's address (scheme and
// host, no trailing slash) and the image host's delivery address (ending in "/image/upload/"),
// both settings; with no site address every request fails at once.
class ISFEditorAPI
{
public:
    static constexpr std::size_t memoryCapacity = 52'428'800;
    static constexpr std::size_t diskCapacity = 209'715'200;
    static constexpr std::string_view diskPath = "defaultCache";
    // The account of the program's maker on the site.
    static constexpr std::string_view makerAccount = "tessellum-studio";
    static constexpr double thumbnailSize = 32.0;

    // The shaders of an answer, or what went wrong, in words for the person at the screen.
    using Reply = Result<std::vector<ISFShaderResponse>, std::string>;

    struct Request
    {
        enum class Kind
        {
            profile,
            search
        };
        Kind kind = Kind::profile;
        std::string url;
        std::vector<URLQueryItem> queryItems;

        bool operator== (const Request&) const = default;
    };

    // The network manager, when none is given, is a new one with the site's cache sizes under
    // "defaultCache" and 60-second requests.
    ISFEditorAPI (std::string siteAddress, std::string imageHostAddress,
                  std::shared_ptr<const CachingNetworkManager> network = nullptr);

    const std::string& siteAddress() const noexcept { return site; }
    // The site address + "/api/", the prefix of account requests.
    std::string baseShadersURL() const;
    // The API root + "search".
    std::string baseSearchURL() const;
    // The host part of the site address ("" without one): the text of the site-search row.
    std::string siteHostName() const;

    // The page of the search in progress (advanced by each load-more request) and the number
    // of results received for it so far. Message thread.
    int page = 0;
    int currentResult = 0;

    // GET <API root><user name as one path segment>/profile.
    Request profileRequest (std::string_view username) const;
    // One page of the site search: loadMore advances the page first. An empty query asks for
    // the popular shaders, of every kind for layers and of "Color Effects" for effects.
    Request searchRequest (std::string_view query, bool isLayer, bool loadMore);

    // Sends the request and reads the answer; any thread. A failure prints "Couldnt fetch
    // shaders" or "Couldnt search shaders" with the reason, and gives the reason.
    Reply perform (const Request& request, const std::atomic<bool>* cancel = nullptr) const;

    // The blocking forms of the two requests, as perform gives them; a search that answered
    // adds its shaders to currentResult. For a caller that has its own worker thread.
    Reply fetchProfile (std::string_view username);
    Reply search (std::string_view query, bool isLayer, bool loadMore);

    // The shader's page on the site; none without a site address.
    std::optional<std::string> link (const ISFShaderResponse& shader) const;
    // The shader's thumbnail at the image host; none when it names none or no host is set.
    std::optional<std::string> thumbnail (const ISFShaderResponse& shader) const;

    const CachingNetworkManager& network() const noexcept { return *manager; }

private:
    std::string site;
    std::string imageHost;
    std::shared_ptr<const CachingNetworkManager> manager;
};

// Reads an answer of the site ({"shaders": [...]}); throws DecodingError when it is no JSON, a
// record lacks a required member, a member has the wrong type, or a shader type is neither
// "filter" nor "generator".
std::vector<ISFShaderResponse> decodeShaderSiteAnswer (std::string_view body);

} // namespace qv
