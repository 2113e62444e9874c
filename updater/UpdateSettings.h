#pragma once

#include <juce_core/juce_core.h>

/** Where the updater finds the maker: the web site's root, its domain and the code-signing team
    that must have signed an installer. They are fixed when the plug-in is built (see the top
    CMakeLists.txt); the built-in site is a placeholder until the real one is configured there.
    The site root and the domain may be replaced at run time through the environment variables
    below, which is how the tests point the updater at a server on this machine. Those values are
    taken only for hosts that never reach another machine's server (loopback, or the names
    reserved for testing), so the environment cannot send a user's updates somewhere else. */
namespace fernwick
{
inline constexpr const char* siteRootVariable = "GW_UPDATE_SITE_ROOT";
inline constexpr const char* makerDomainVariable = "GW_UPDATE_DOMAIN";

/** The https address of the maker's web site, scheme and host (and port) only, without a
    trailing "/". A run-time value that is not such an address (plain http is accepted only for
    a loopback host) is ignored in favour of the built-in one. */
juce::String siteRoot();

/** Loopback hosts and the names reserved for tests and documentation (".example", ".test",
    ".invalid", ".localhost"): the only hosts a run-time setting may name. */
bool isTestOnlyHost (const juce::String& host);

/** The maker's web domain, lower-case: package addresses and redirects must stay on it. */
juce::String makerDomain();

/** The maker's developer team identifier (ten letters and digits). Build-time only. */
juce::String makerTeamId();
} // namespace fernwick
