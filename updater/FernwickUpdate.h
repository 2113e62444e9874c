#pragma once

// The updater: versions and the product page, the update feed, the update state file, the
// worker pools, the update engine and its streams with the watchdog.

#include "AddressRules.h"
#include "PluginInfo.h"
#include "UpdateInfo.h"
#include "UpdatePools.h"
#include "UpdateSettings.h"
#include "UpdateState.h"
#include "Updater.h"
#include "Versions.h"
