// The numbers of a control sequence: "1;5:3" is two parameters, the second
// with a sub-parameter. They are read byte by byte while the sequence is
// framed, so each byte is looked at once.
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

// Where the reading of a parameter string stands.
struct CsiParamReader {
    size_t iParam;
    size_t iField;
    uint32_t uValue;
    bool fFirstFieldDigits;
    bool fAny;  // at least one parameter byte
    bool fBad;  // a byte other than digits, ';' and ':', or no room left
};

constexpr CsiParamReader kCsiParamReaderStart = {0, 0, 0, false, false, false};

// Takes one parameter byte (0x30..0x3F). Digits and separators come in no
// order a branch predictor can learn, so the byte updates the fields without
// branching on its kind: the field being read is stored after every byte
// and a separator moves on to the next field.
inline void ReadCsiParamByte(CsiParamReader *pReader, CsiParams *pParams, uint8_t b) {
    const uint32_t uDigit = static_cast<uint32_t>(b) - '0';
    const bool fDigit = uDigit <= 9;
    const bool fParamEnd = b == ';';
    const bool fFieldEnd = b == ':';
    pReader->fAny = true;
    pReader->fBad = pReader->fBad || !(fDigit || fParamEnd || fFieldEnd);
    uint32_t uNext = pReader->uValue * 10 + uDigit;
    uNext = uNext > kMaxCsiValue ? kMaxCsiValue : uNext;
    const uint32_t uValue = fDigit ? uNext : pReader->uValue;
    const size_t iParam = pReader->iParam;
    const size_t iField = pReader->iField;
    const bool fFirstFieldDigits = pReader->fFirstFieldDigits || (fDigit && iField == 0);
    pParams->rgValue[iParam][iField] = uValue;
    pParams->rgcFields[iParam] = static_cast<uint8_t>(iField + 1);
    pParams->rgfEmpty[iParam] = !fFirstFieldDigits;
    pReader->iParam = iParam + fParamEnd;
    pReader->iField = fParamEnd ? 0 : iField + fFieldEnd;
    pReader->uValue = fDigit ? uValue : 0;
    pReader->fFirstFieldDigits = fFirstFieldDigits && !fParamEnd;
    if (pReader->iParam == kMaxCsiParams || pReader->iField == kMaxCsiSubParams) {
        // Out of room: keep writing into the last field, and fail at the end.
        pReader->fBad = true;
        pReader->iParam = pReader->iParam == kMaxCsiParams ? kMaxCsiParams - 1 : pReader->iParam;
        pReader->iField = pReader->iField == kMaxCsiSubParams ? kMaxCsiSubParams - 1 : pReader->iField;
    }
}

// Ends the string; false if it was not a list of numbers that fits. No bytes
// is no parameters.
inline bool FinishCsiParams(const CsiParamReader &reader, CsiParams *pParams) {
    pParams->cParams = 0;
    if (!reader.fAny) return true;
    if (reader.fBad) return false;
    // The last field, which may be empty ("1;").
    pParams->rgValue[reader.iParam][reader.iField] = reader.uValue;
    pParams->rgcFields[reader.iParam] = static_cast<uint8_t>(reader.iField + 1);
    pParams->rgfEmpty[reader.iParam] = !reader.fFirstFieldDigits;
    pParams->cParams = reader.iParam + 1;
    return true;
}

// The first field of parameter i, or uDefault when it is absent or empty.
inline uint32_t CsiParamOr(const CsiParams &params, size_t i, uint32_t uDefault) {
    if (i >= params.cParams || params.rgfEmpty[i]) return uDefault;
    return params.rgValue[i][0];
}

inline bool HasSubParams(const CsiParams &params, size_t i) {
    return i < params.cParams && params.rgcFields[i] > 1;
}
