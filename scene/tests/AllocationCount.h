// The number of operator new calls the calling thread makes while work runs.
#pragma once

#include <functional>

long AllocationsDuring(const std::function<void()>& work);
