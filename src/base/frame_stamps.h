#pragma once

class QQuickWindow;

// Opt-in timing marks, so the shipped program can be timed from outside as a user starts it. With
// ZEMBRIO_FRAME_STAMPS=1 in the environment the process writes one line to stderr per mark:
//
//     zembrio-stamp NAME SECONDS RESIDENT_KIB CPU_MS
//
// SECONDS is the monotonic clock every process on the machine shares (the one a benchmark reads when
// it starts the program or taps a control), RESIDENT_KIB the process's resident memory at that moment
// and CPU_MS the processor time all its threads have used so far.
// Without the variable every call returns at once and nothing is written.
namespace FrameStamps {
bool enabled();
// Writes the mark now.
void stampNow(const char* name);
// Writes the mark when `window` has put its next frame on screen: the moment a user sees what was
// just changed. Null: the application's first visible Qt Quick window.
void stampNextFrame(QQuickWindow* window, const char* name);
} // namespace FrameStamps
