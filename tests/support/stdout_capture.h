// Collects what code writes to standard output, wide or narrow, while the
// test's own output keeps going where it went.
#pragma once

#include <string>

// Starts collecting. Calls do not nest. With fWritable false every write to
// standard output fails, as on a closed descriptor, and nothing is collected.
void BeginStdoutCapture(bool fWritable = true);

// What has reached the file so far, without flushing: the output that would
// survive if the process ended right now without the C library's exit.
std::string PeekStdoutCapture();

// Stops collecting and returns everything written.
std::string EndStdoutCapture();
