#include "console/unix/ending_input.h"

namespace {

// Read into a fresh state, it opens a paste the reader saw begin.
constexpr char kPasteStart[] = "\x1b[200~";

// Parses what is pending, keeping a cut input for the next read; a buffer
// full of one unfinished input is decided at once, as the reader does.
void ParsePending(EndingInput *pInput)
{
    INPUT_RECORD rgirDiscarded[kMaxRecordsPerInput];
    size_t ib = 0;
    while (ib < pInput->cbPending) {
        const size_t cbLeft = pInput->cbPending - ib;
        const bool fDecideNow = ib == 0 && cbLeft == sizeof(pInput->abPending);
        const ParseResult result =
            ParseInputBytes(&pInput->state, pInput->abPending + ib, cbLeft, fDecideNow, 0, rgirDiscarded);
        if (result.status == ParseStatus::kNeedMore)
            break;
        ib += result.cbConsumed;
        TerminalReplies &replies = pInput->state.replies;
        if (replies.fDeviceAttributes)
            pInput->cDeviceAttributes++;
        replies = TerminalReplies{};
    }
    for (size_t i = ib; i < pInput->cbPending; i++)
        pInput->abPending[i - ib] = pInput->abPending[i];
    pInput->cbPending -= ib;
}

} // namespace

void StartEndingInput(EndingInput *pInput, const InputParserState *pState, bool fPasteOpen,
                      const uint8_t *pbUnparsed, size_t cbUnparsed)
{
    if (pState != nullptr)
        pInput->state = *pState;
    else
        InitInputParser(&pInput->state);
    // Answers noted before the ending were the reader's to take.
    pInput->state.replies = TerminalReplies{};
    pInput->cDeviceAttributes = 0;
    pInput->cbPending = 0;
    if (fPasteOpen && !IsPasteOpen(pInput->state)) {
        for (size_t i = 0; i < sizeof(kPasteStart) - 1; i++)
            pInput->abPending[i] = static_cast<uint8_t>(kPasteStart[i]);
        pInput->cbPending = sizeof(kPasteStart) - 1;
        ParsePending(pInput);
    }
    if (cbUnparsed > sizeof(pInput->abPending))
        cbUnparsed = sizeof(pInput->abPending);
    for (size_t i = 0; i < cbUnparsed; i++)
        pInput->abPending[i] = pbUnparsed[i];
    pInput->cbPending = cbUnparsed;
    ParsePending(pInput);
}

uint8_t *EndingInputSpace(EndingInput *pInput, size_t *pcbRoom)
{
    *pcbRoom = sizeof(pInput->abPending) - pInput->cbPending;
    return pInput->abPending + pInput->cbPending;
}

void TakeEndingInput(EndingInput *pInput, size_t cbRead)
{
    pInput->cbPending += cbRead;
    ParsePending(pInput);
}
