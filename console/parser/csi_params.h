// The numbers of a control sequence: "1;5:3" is two parameters, the second
// with a sub-parameter. They are read while the sequence is framed, so each
// byte is looked at once.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kMaxCsiParams = 16;

// '<' '=' '>' '?': a private parameter string's first byte.
constexpr bool IsPrivateMarker(uint8_t b)
{
    return b >= 0x3C && b <= 0x3F;
}
constexpr size_t kMaxCsiSubParams = 3;
// Values saturate here; every number the parser looks at is far smaller.
constexpr uint32_t kMaxCsiValue = 0xFFFFFF;

struct CsiParams {
    size_t cParams;
    uint32_t rgValue[kMaxCsiParams][kMaxCsiSubParams]; // 0 where a field is empty
    uint8_t rgcFields[kMaxCsiParams];                  // fields in each parameter, 1..3
    bool rgfEmpty[kMaxCsiParams];                      // the first field has no digits
};

// Reads the parameter bytes at pb (0x30..0x3F) into *pParams as far as they
// go, and returns how many there were. *pfValid is false when they are not
// a list of numbers that fits (a '<' in the middle, too many fields). No
// bytes is no parameters.
inline size_t ReadCsiParams(const uint8_t *pb, size_t cb, CsiParams *pParams, bool *pfValid)
{
    size_t i = 0;
    size_t iParam = 0;
    size_t iField = 0;
    bool fValid = true;
    pParams->cParams = 0;
    pParams->rgcFields[0] = 1;
    pParams->rgfEmpty[0] = true;
    for (;;) {
        // One field: its digits, then what ends it.
        // 64 bits hold 19 digits; longer numbers saturate by their length.
        uint64_t uValue = 0;
        const size_t iStart = i;
        for (uint32_t uDigit; i < cb && (uDigit = static_cast<uint32_t>(pb[i]) - '0') <= 9; ++i) {
            uValue = uValue * 10 + uDigit;
        }
        if (i - iStart > 19 || uValue > kMaxCsiValue)
            uValue = kMaxCsiValue;
        pParams->rgValue[iParam][iField] = static_cast<uint32_t>(uValue);
        if (iField == 0)
            pParams->rgfEmpty[iParam] = i == iStart;
        if (i == cb)
            break;
        const uint8_t b = pb[i];
        if (b == ';') {
            if (++iParam == kMaxCsiParams) {
                fValid = false;
                iParam = kMaxCsiParams - 1;
            }
            iField = 0;
            pParams->rgcFields[iParam] = 1;
            pParams->rgfEmpty[iParam] = true;
        } else if (b == ':') {
            if (++iField == kMaxCsiSubParams) {
                fValid = false;
                iField = kMaxCsiSubParams - 1;
            }
            pParams->rgcFields[iParam] = static_cast<uint8_t>(iField + 1);
        } else if (IsPrivateMarker(b)) {
            fValid = false; // a private marker past the start
        } else {
            break; // not a parameter byte: the parameters end here
        }
        ++i;
    }
    if (i > 0)
        pParams->cParams = iParam + 1;
    *pfValid = fValid;
    return i;
}

// The first field of parameter i, or uDefault when it is absent or empty.
inline uint32_t CsiParamOr(const CsiParams &params, size_t i, uint32_t uDefault)
{
    if (i >= params.cParams || params.rgfEmpty[i])
        return uDefault;
    return params.rgValue[i][0];
}

inline bool HasSubParams(const CsiParams &params, size_t i)
{
    return i < params.cParams && params.rgcFields[i] > 1;
}
