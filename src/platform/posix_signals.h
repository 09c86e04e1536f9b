// The signals that end a POSIX program when a person or the system asks,
// shared by the POSIX files of the platform layer.
#pragma once

#include <csignal>

namespace platform {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// Each ending signal to `handler` with `flags`, unless the program was
// started ignoring it (nohup, a background job): that one stays ignored.
// `was`, when given, gets the actions they had, in kEndingSignals' order.
void take_ending_signals(void (*handler)(int), int flags, struct sigaction* was = nullptr);

}  // namespace platform
