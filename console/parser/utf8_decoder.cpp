/*
 * Decodes the character at the front of a byte run. LookupLead gives its length and the range of
 * its second byte, and DecodeUtf8 then checks and folds in the continuation bytes one at a time.
 */
#include "console/parser/utf8_decoder.h"

namespace {

struct LeadInfo {
    uint8_t cbSequence; // 0: never a lead byte
    uint8_t bSecondMin; // range of the second byte; it rules out overlong
    uint8_t bSecondMax; // forms, surrogates and code points past U+10FFFF
};

constexpr LeadInfo LookupLead(uint8_t b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return {2, 0x80, 0xBF};
    if (b == 0xE0)
        return {3, 0xA0, 0xBF};
    // Must precede the E1 to EF test, which includes ED and would let the surrogate ED A0 80
    // (U+D800) through.
    if (b == 0xED)
        return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF)
        return {3, 0x80, 0xBF};
    if (b == 0xF0)
        return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3)
        return {4, 0x80, 0xBF};
    if (b == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

} // namespace

Utf8Result DecodeUtf8(const uint8_t *pb, size_t cb, bool fNoMoreBytes)
{
    // Read unchecked, so cb must be at least 1.
    const uint8_t bLead = pb[0];
    if (bLead < 0x80)
        return {ParseStatus::kComplete, bLead, 1};
    const LeadInfo lead = LookupLead(bLead);
    if (lead.cbSequence == 0)
        return {ParseStatus::kInvalid, kReplacementChar, 1};

    // Keeps the lead's payload bits: E2 & 0x0F is 2, and 82 AC then make it U+20AC.
    uint32_t cp = bLead & (0xFF >> (lead.cbSequence + 1));
    for (size_t i = 1; i < lead.cbSequence; ++i) {
        if (i >= cb) {
            if (fNoMoreBytes)
                return {ParseStatus::kInvalid, kReplacementChar, i};
            return {ParseStatus::kNeedMore, 0, 0};
        }
        const uint8_t b = pb[i];
        const uint8_t bMin = i == 1 ? lead.bSecondMin : 0x80;
        const uint8_t bMax = i == 1 ? lead.bSecondMax : 0xBF;
        // E2 82 41 stops at i = 2: two bytes become one U+FFFD and 41 stays unread.
        if (b < bMin || b > bMax)
            return {ParseStatus::kInvalid, kReplacementChar, i};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {ParseStatus::kComplete, cp, lead.cbSequence};
}
