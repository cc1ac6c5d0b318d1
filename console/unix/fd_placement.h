// Moves a descriptor of the layer's own above 0, 1 and 2, which may be
// closed now and reused later by the monitor's output. Returns the new
// descriptor (the old one is closed), or -1.
#pragma once

int MoveAboveStandardFds(int fd);
