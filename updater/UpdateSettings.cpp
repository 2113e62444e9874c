#include "UpdateSettings.h"

#include "AddressRules.h"

#include <cstdlib>

#ifndef GW_UPDATE_SITE_ROOT
 #error "GW_UPDATE_SITE_ROOT must be defined by the build"
#endif
#ifndef GW_UPDATE_DOMAIN
 #error "GW_UPDATE_DOMAIN must be defined by the build"
#endif
#ifndef GW_UPDATE_TEAM_ID
 #error "GW_UPDATE_TEAM_ID must be defined by the build"
#endif

namespace fernwick
{
namespace
{
juce::String environmentValue (const char* variable)
{
    const char* value = std::getenv (variable);
    return value == nullptr ? juce::String() : juce::String::fromUTF8 (value).trim();
}

juce::String withoutTrailingSlashes (juce::String root)
{
    while (root.endsWithChar ('/'))
        root = root.dropLastCharacters (1);
    return root;
}

/** A site root is a secure address made of scheme and authority only: the feed and the product
    pages are formed by appending to it, so a path, query or fragment would change their meaning. */
bool isUsableSiteRoot (const juce::String& root)
{
    const auto address = parseAddress (root);
    return address.valid && hasSecureScheme (address) && address.rest.isEmpty();
}
} // namespace

bool isTestOnlyHost (const juce::String& host)
{
    if (isLoopbackHost (host))
        return true;
    for (const char* reserved : { ".example", ".test", ".invalid", ".localhost" })
        if (host.endsWithIgnoreCase (reserved))
            return true;
    return false;
}

juce::String siteRoot()
{
    const auto configured = withoutTrailingSlashes (environmentValue (siteRootVariable));
    if (configured.isNotEmpty() && isUsableSiteRoot (configured)
        && isTestOnlyHost (parseAddress (configured).host))
        return configured;
    return withoutTrailingSlashes (GW_UPDATE_SITE_ROOT);
}

juce::String makerDomain()
{
    const auto configured = environmentValue (makerDomainVariable).toLowerCase();
    if (configured.isNotEmpty() && isHostName (configured) && isTestOnlyHost (configured))
        return configured;
    return juce::String (GW_UPDATE_DOMAIN).toLowerCase();
}

juce::String makerTeamId()
{
    return GW_UPDATE_TEAM_ID;
}
} // namespace fernwick
