// A report redirected to a file holds whole lines only, even when a signal
// ends the process: the C library hands a line to the kernel in pieces (16
// bytes at a time for a wide stream), and a signal can fall between two.
#pragma once

// Notes where standard output stands when the run starts, if it is a regular
// file; nothing written before is ever taken off.
void NoteReportFileStart();

// For a handler of an ending signal: takes off the end of the report file
// the part of a line that was cut short. Only fstat, lseek, open, read,
// ftruncate and close.
void TrimCutReportLine();
