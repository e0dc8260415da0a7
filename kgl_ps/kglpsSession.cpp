// The kernel session: the frustrum record, rollback and error callbacks, start and stop.
#include "kgl_ps/kglpsSession.h"

#include <cstring>
#include <new>

#include "kgl_ps/kglpsDelta.h"
#include "kgl_ps/kglpsFrustrum.h"
#include "kgl_ps/kglpsUtils.h"
#include "nurbs/kglLKLD_NurbsSurf.h"

bool kglpsSession::bStarted = false;

void FRU_abort(int* status) { *status = 0; }

namespace {

constexpr int kNoMemory = 15;  // the frustrum's status for a memory request it cannot meet

PK_SESSION_frustrum_t BridgeFrustrum()
{
    PK_SESSION_frustrum_t f{};
    f.session_start = kglpsSession::StartFrustrum;
    f.abort = FRU_abort;
    f.session_stop = kglpsSession::StopFrustrum;
    f.memory_get = kglpsSession::GetMemory;
    f.memory_return = kglpsSession::ReturnMemory;
    f.open_read = FRU_open_for_read;
    f.open_write = FRU_open_for_write;
    f.close = FRU_close;
    f.read = FRU_read;
    f.write = FRU_write;
    return f;
}

}  // namespace

bool kglpsSession::Start(bool* startedNow)
{
    // Bodies the NURBS data receive from files or make for display get their feature ids here.
    kglSetRealizeBodiesProc(kglpsUtils::RealizeBodiesFID);
    if (bStarted) {
        if (startedNow)
            *startedNow = false;
        return true;
    }
    if (startedNow)
        *startedNow = true;
    PK_SESSION_frustrum_t saved;
    PK_SESSION_ask_frustrum(&saved);
    PK_SESSION_frustrum_t mine = BridgeFrustrum();
    PK_SESSION_register_frustrum(&mine);
    PK_DELTA_frustrum_t deltas{FRU_delta_open_for_write, FRU_delta_open_for_read, FRU_delta_close,
                               FRU_delta_write, FRU_delta_read, FRU_delta_delete};
    if (PK_DELTA_register_callbacks(deltas) == PK_ERROR_in_session) {
        // Someone else's session: work inside it, never stop it.
        PK_SESSION_register_frustrum(&saved);
        if (startedNow)
            *startedNow = false;
        bStarted = true;
        return true;
    }
    PK_ERROR_register_callbacks(PK_ERROR_frustrum_t{PKerrorHandler});
    PK_SESSION_start_o_t options;
    PK_SESSION_start_o_m(options);
    PK_LOGICAL_t failed = PK_LOGICAL_true;
    PK_ERROR_ask_last(nullptr, nullptr);  // only this start's errors count
    PK_SESSION_start(&options);
    PK_ERROR_ask_last(&failed, nullptr);
    if (failed) {
        // Nothing was started, so the caller must not stop anything later.
        if (startedNow)
            *startedNow = false;
        return false;
    }
    bStarted = true;
    return true;
}

bool kglpsSession::Started() { return bStarted; }

bool kglpsSession::Stop()
{
    PK_SESSION_stop();
    bStarted = false;
    return true;
}

void kglpsSession::StartFrustrum(int* status)
{
    *status = 0;
    FRU__delta_init(1);
    FRU_files_start(status);
}

void kglpsSession::StopFrustrum(int* status)
{
    *status = 0;
    FRU__delta_init(2);
    // Definition tags belong to the session that ends here.
    kglpsUtils::ForgetSessionTags();
    FRU_files_stop(status);
}

void kglpsSession::GetMemory(int* size, char** block, int* status)
{
    *block = nullptr;
    if (*size < 0) {
        *status = kNoMemory;
        return;
    }
    size_t rounded = (size_t(*size) + 3) / 4 * 4;
    *block = new (std::nothrow) char[rounded ? rounded : 4];
    *status = *block ? 0 : kNoMemory;
}

void kglpsSession::ReturnMemory(int* size, char** block, int* status)
{
    delete[] *block;
    *status = 0;
}

int kglpsSession::PKerrorHandler(PK_ERROR_sf_t* error)
{
    int code;
    std::memcpy(&code, reinterpret_cast<const char*>(error) + 32, sizeof code);
    return code;
}
