// What the bridge library exports to the program and the plug-ins that link it.
#pragma once

#define KGLPS_API __attribute__((visibility("default")))
