// The kernel session of the process: started once by the first importer or exporter with the
// bridge's frustrum (files, memory, rollback) and error handler, stopped by that same object.
#pragma once

#include "kgl_ps/kglpsExport.h"
#include "kits/pk/pk.h"

class KGLPS_API kglpsSession {
public:
    // Starts the session unless it runs; *startedNow (when given) tells whether this call
    // started it. A session that another module runs is used as it is.
    static bool Start(bool* startedNow);
    static bool Started();
    static bool Stop();

    // Frustrum entries 1, 3, 4 and 5.
    static void StartFrustrum(int* status);
    static void StopFrustrum(int* status);
    static void GetMemory(int* size, char** block, int* status);
    static void ReturnMemory(int* size, char** block, int* status);
    static int PKerrorHandler(PK_ERROR_sf_t* error);

    static bool bStarted;
};

// Frustrum entry 2.
KGLPS_API void FRU_abort(int* status);
