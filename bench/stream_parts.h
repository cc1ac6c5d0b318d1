// A stream's inputs sorted by their shape, to tell what each kind of input
// costs and what the changes from one kind to the next cost: the same
// inputs, each kind on its own or all of them grouped by kind.
#pragma once

#include <cstddef>
#include <string>

enum InputShape : size_t {
    kShapeText,       // a 7-bit character or control key
    kShapeUtf8,       // a character from 0x80 on
    kShapeSgrMouse,   // "CSI < ..."
    kShapeCsiFinal,   // "CSI X": a key or a focus report named by its final byte
    kShapeCsiNumbers, // "CSI n ~", "CSI 1;P X" and the like
    kShapeSs3,        // "SS3 ..."
    kShapeOther,
    kShapeCount,
};

extern const char *const kInputShapeNames[kShapeCount];

struct StreamParts {
    std::string rgPart[kShapeCount]; // the inputs of each shape, in their order
};

// Splits the stream into its inputs as the parser reads them (FeedLikeReader).
StreamParts SplitByShape(const std::string &stream);
