/*
 * Parses a complete parameter string in one pass, branching on each byte. The count is stored only
 * at the end, so a rejected string leaves cParams at 0.
 */
#include "console/csi_params.h"

bool ParseCsiParams(const uint8_t *pb, size_t cb, CsiParams *pParams) {
    pParams->cParams = 0;
    if (cb == 0) return true;
    size_t iParam = 0;
    size_t iField = 0;
    pParams->rgValue[0][0] = 0;
    pParams->rgcFields[0] = 1;
    pParams->rgfEmpty[0] = true;
    for (size_t i = 0; i < cb; ++i) {
        const uint8_t b = pb[i];
        if (b >= '0' && b <= '9') {
            uint32_t &uValue = pParams->rgValue[iParam][iField];
            uValue = uValue * 10 + (b - '0');
            // Capping after each digit keeps the next step within 32 bits: 16777215 * 10 + 9 is
            // 167772159.
            if (uValue > kMaxCsiValue) uValue = kMaxCsiValue;
            // Later fields do not count: ":5" stays marked empty though its second field is 5.
            if (iField == 0) pParams->rgfEmpty[iParam] = false;
        } else if (b == ';') {
            if (++iParam == kMaxCsiParams) return false;
            iField = 0;
            pParams->rgValue[iParam][0] = 0;
            pParams->rgcFields[iParam] = 1;
            pParams->rgfEmpty[iParam] = true;
        } else if (b == ':') {
            if (++iField == kMaxCsiSubParams) return false;
            pParams->rgValue[iParam][iField] = 0;
            pParams->rgcFields[iParam] = static_cast<uint8_t>(iField + 1);
        } else {
            return false;
        }
    }
    pParams->cParams = iParam + 1;
    return true;
}
