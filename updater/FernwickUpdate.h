#pragma once

// The updater: versions and the product page, the update feed, the update state file, the
// worker pools, the update engine and its streams with the watchdog, the installer download and
// its checks, the update banner and the logo button.

#include "AddressRules.h"
#include "InstallJob.h"
#include "LogoButton.h"
#include "PackageCheck.h"
#include "PlatformOpen.h"
#include "PluginInfo.h"
#include "UpdateBanner.h"
#include "UpdateInfo.h"
#include "UpdatePools.h"
#include "UpdateSettings.h"
#include "UpdateState.h"
#include "Updater.h"
#include "Versions.h"
