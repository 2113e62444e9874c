#pragma once

#include "CommandLine.h"

/** The stand-in's commands on the linked GainwrightProcessor, run in this process. Each returns
    the process exit code: 0 done, 1 failed, 2 a bad command line. */
namespace host
{
int runParams (const CommandLine& c);
int runCapture (const CommandLine& c);
int runPlan (const CommandLine& c);
int runRide (const CommandLine& c);
int runPlay (const CommandLine& c);
} // namespace host
