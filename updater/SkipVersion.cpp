/*
 * Records the version on offer as skipped: it is copied from the shared Core under the lock, then
 * a job on the state queue rewrites the product's entry.
 */
#include "Updater.h"

#include "UpdatePools.h"
#include "UpdateState.h"

namespace fernwick
{
namespace
{
/** The product's entry with "skip" set to the version; its other keys are kept. */
juce::var entryWithSkip (const juce::var& entry, const juce::String& version)
{
    auto* updated = new juce::DynamicObject();
    // An entry that is not an object adds nothing, leaving "skip" alone.
    if (auto* old = entry.getDynamicObject())
        for (const auto& property : old->getProperties())
            updated->setProperty (property.name, property.value);
    updated->setProperty ("skip", version);
    return juce::var (updated);
}
} // namespace

void Updater::skip()
{
    juce::String version;
    {
        const juce::ScopedLock sl (core->lock);
        version = core->cachedInfo.latest;
    }
    if (version.isEmpty())
        return;

    // Slug and version are captured by value, so the job reads nothing from this Updater.
    runOnStateQueue ([slug = info.slug, version]
                     {
                         UpdateState::update (slug, [&version] (const juce::var& entry)
                                              { return entryWithSkip (entry, version); });
                     });
}
} // namespace fernwick
