// The numbers of a control sequence: "1;5:3" is two parameters, the second
// with a sub-parameter.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kMaxCsiParams = 16;
constexpr size_t kMaxCsiSubParams = 3;
// Values saturate here; every number the parser looks at is far smaller.
constexpr uint32_t kMaxCsiValue = 0xFFFFFF;

struct CsiParams {
    size_t cParams;
    uint32_t rgValue[kMaxCsiParams][kMaxCsiSubParams];  // 0 where a field is empty
    uint8_t rgcFields[kMaxCsiParams];                   // fields in each parameter, 1..3
    bool rgfEmpty[kMaxCsiParams];                       // the first field has no digits
};

// False for bytes other than digits, ';' and ':', or for more parameters or
// sub-parameters than there is room for. No bytes is no parameters.
bool ParseCsiParams(const uint8_t *pb, size_t cb, CsiParams *pParams);

// The first field of parameter i, or uDefault when it is absent or empty.
inline uint32_t CsiParamOr(const CsiParams &params, size_t i, uint32_t uDefault) {
    if (i >= params.cParams || params.rgfEmpty[i]) return uDefault;
    return params.rgValue[i][0];
}

inline bool HasSubParams(const CsiParams &params, size_t i) {
    return i < params.cParams && params.rgcFields[i] > 1;
}
