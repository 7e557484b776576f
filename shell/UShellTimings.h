#pragma once
// The fixed waits of the start-up (the splash's 3000 ms, the login's 250 ms).
// TAMRO_STARTUP_WAITS=0 in the environment sets them to 0: the start-up
// benchmark measures the work, not the waits.

class UShellTimings {
public:
    static int delay(int milliseconds);
};
