// The solid-kernel session of leaf tests whose leaves go through the bridge: the bridge keeps
// the attribute definitions it looked up for the session it ran in, and each test's session is
// a new one, so they are forgotten when it starts and when it ends.
#pragma once

#include "kgl_ps/kglpsUtils.h"
#include "nurbs/testing/kglTestKernelSession.h"

struct kglBridgeKernelSession : kglTestKernelSession {
    kglBridgeKernelSession() { kglpsUtils::ForgetSessionTags(); }
    ~kglBridgeKernelSession() { kglpsUtils::ForgetSessionTags(); }
};
