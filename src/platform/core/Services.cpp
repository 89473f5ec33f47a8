/*
 * Keeps one process-wide flag that starts true, and leaveOut clears it for good.
 */
#include "platform/core/Services.hpp"

#include <atomic>

namespace tb::Services {

namespace {
std::atomic<bool> g_builtIn{true};
}

bool builtIn() { return g_builtIn.load(std::memory_order_relaxed); }
void leaveOut() { g_builtIn.store(false, std::memory_order_relaxed); }

}  // namespace tb::Services
