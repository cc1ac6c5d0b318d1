// A few hundred KB of what a terminal sends while someone types, edits and
// uses the mouse: the same bytes go through every parser measured. Each
// stream comes from a fixed seed, so every run measures the same bytes.
#pragma once

#include <cstddef>
#include <string>

// Mostly typed text, with keys, mouse reports and focus reports between the
// words: about one event in eight is an escape sequence.
std::string BuildTerminalStream(size_t cbTarget);

// A hand on the mouse and on the cursor keys: runs of pointer motion, clicks,
// drags and wheel turns, arrows with and without modifiers, navigation and
// function keys and focus reports, with a few words between them; about two
// events in five are escape sequences, plain motion the most common.
std::string BuildSequenceStream(size_t cbTarget);

// kitty with every keyboard flag (31) pushed: its flags reply first, then
// each key as a press, repeats and a release, modifiers alone, pasted text,
// mouse and focus reports.
std::string BuildKittyStream(size_t cbTarget);
