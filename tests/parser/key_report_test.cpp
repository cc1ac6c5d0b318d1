// Key reports (kitty's "CSI ... u", its legacy forms with an event type, and
// modifyOtherKeys' "CSI 27 ; mods ; code ~"), each read both ways: as a key
// stroke, before the terminal says it reports event types, and as one true
// key event after. Every row is fed whole, cut at every offset and byte by
// byte, through the loop's fast path and the general grammar.
#include <gtest/gtest.h>

#include "tests/parser/parser_feed.h"
#include "tests/support/modifier_keys.h"

namespace {

// Goes with the arrows, Delete and keypad Enter in these rows; keypad 1 and keypad * are expected
// without it.
constexpr DWORD kEnh = ENHANCED_KEY;
// The modifier field is one more than the sum of its bits, so Caps Lock alone (64) arrives as 65.
// Key() presses no key for a lock state, it only sets this bit on every record.
constexpr DWORD kCaps = CAPSLOCK_ON;

// The terminal's flags reply: every key after it is a true event.
const std::string kEventFlags = Csi("?3u");

// One report with its two expectations. They differ even for a plain key: a stroke is a press and
// release with the modifier keys pressed around it, an event only the change that was reported.
struct ReportRow {
    const char *pszName;
    std::string report; // after "CSI"
    // Empty for a release report: the stroke made from the press already ended with its own key
    // up, so the release must add nothing.
    Records stroke;
    // One record for each UTF-16 unit and none for modifiers: 128512 (U+1F600) expects two downs,
    // 0xD83D and 0xDE00. Malformed rows are the exception and expect a whole unknown stroke.
    Records event;
};

// For "97;6u" the modifier field gives 6 - 1 = 5, which is Shift (1) plus Ctrl (4), and Ctrl turns
// the letter into 0x01. The stroke is six records: Shift down, Ctrl down, A down, A up, Ctrl up,
// Shift up. The event is the single A down with both bits set. After a colon comes the event type:
// 1 and 2 both expect a down, 3 an up.
TEST(KeyReports, OneReportGivesTheSameKeyAsAStrokeAndAsAnEvent)
{
    // This is a down and an up with every field zero. F25 looks the same as a stroke, but its
    // event is a single down, so the event column is what tells a known key without a console code
    // from a report that could not be read.
    const Records unknown = UnknownKey();
    // clang-format off
    const ReportRow rgRows[] = {
        {"a", "97u", Key(0x41, 0x1E, 'a', 0), Down(0x41, 0x1E, 'a', 0)},
        {"Shift+a, with the shifted key", "97:65;2u", Key(0x41, 0x1E, 'A', kShift), Down(0x41, 0x1E, 'A', kShift)},
        {"Shift+1: its upper mark", "49;2u", Key(0x31, 0x02, '!', kShift), Down(0x31, 0x02, '!', kShift)},
        {"Caps Lock: A", "97;65u", Key(0x41, 0x1E, 'A', kCaps), Down(0x41, 0x1E, 'A', kCaps)},
        {"Ctrl+a: its control character", "97;5u", Key(0x41, 0x1E, 0x01, kCtrl), Down(0x41, 0x1E, 0x01, kCtrl)},
        {"Ctrl+Shift+a", "97;6u", Key(0x41, 0x1E, 0x01, kCtrl | kShift), Down(0x41, 0x1E, 0x01, kCtrl | kShift)},
        // As on a Windows console: Ctrl+Alt+letter types nothing.
        {"Ctrl+Alt+a: no character", "97;7u", Key(0x41, 0x1E, 0, kCtrl | kAlt), Down(0x41, 0x1E, 0, kCtrl | kAlt)},
        {"the terminal's text", "97;2;65u", Key(0x41, 0x1E, 'A', kShift), Down(0x41, 0x1E, 'A', kShift)},
        {"press event", "97;1:1u", Key(0x41, 0x1E, 'a', 0), Down(0x41, 0x1E, 'a', 0)},
        {"repeat event", "97;1:2u", Key(0x41, 0x1E, 'a', 0), Down(0x41, 0x1E, 'a', 0)},
        {"release event", "97;1:3u", {}, Up(0x41, 0x1E, 'a', 0)},
        {"Enter", "13u", Key(0x0D, 0x1C, 0x0D, 0), Down(0x0D, 0x1C, 0x0D, 0)},
        {"Ctrl+Enter", "13;5u", Key(0x0D, 0x1C, 0x0A, kCtrl), Down(0x0D, 0x1C, 0x0A, kCtrl)},
        {"Ctrl+keypad Enter: a line feed too", "57414;5u", Key(0x0D, 0x1C, 0x0A, kEnh | kCtrl), Down(0x0D, 0x1C, 0x0A, kEnh | kCtrl)},
        {"Ctrl+keypad *: no character", "57411;5u", Key(0x6A, 0x37, 0, kCtrl), Down(0x6A, 0x37, 0, kCtrl)},
        {"Ctrl+keypad 1: no character", "57400;5u", Key(0x61, 0x4F, 0, kCtrl), Down(0x61, 0x4F, 0, kCtrl)},
        {"Alt+keypad 1: its digit", "57400;3u", Key(0x61, 0x4F, '1', kAlt), Down(0x61, 0x4F, '1', kAlt)},
        {"Shift+Tab", "9;2u", Key(0x09, 0x0F, 0x09, kShift), Down(0x09, 0x0F, 0x09, kShift)},
        {"Ctrl+Tab: no character", "9;5u", Key(0x09, 0x0F, 0, kCtrl), Down(0x09, 0x0F, 0, kCtrl)},
        {"Ctrl+Backspace", "127;5u", Key(0x08, 0x0E, 0x7F, kCtrl), Down(0x08, 0x0E, 0x7F, kCtrl)},
        {"Escape", "27u", Key(0x1B, 0x01, 0x1B, 0), Down(0x1B, 0x01, 0x1B, 0)},
        {"another layout's key", "1092::97;;1092u", Key(0x41, 0x1E, 0x0444, 0), Down(0x41, 0x1E, 0x0444, 0)},
        {"a character with no US key", "1092u", Text(0x0444), Down(0, 0, 0x0444, 0)},
        {"a character outside the BMP", "128512u", Text(0x1F600), Down(0, 0, 0xD83D, 0) + Down(0, 0, 0xDE00, 0)},
        {"keypad =: no console key", "57415u", Key(0, 0, '=', 0), Down(0, 0, '=', 0)},
        {"keypad Begin", "57427u", Key(0x0C, 0x4C, 0, 0), Down(0x0C, 0x4C, 0, 0)},
        {"keypad Begin, tilde form", "57427~", Key(0x0C, 0x4C, 0, 0), Down(0x0C, 0x4C, 0, 0)},
        {"F25: no console key", "57388u", Key(0, 0, 0, 0), Down(0, 0, 0, 0)},
        {"F13 with Ctrl", "57376;5u", Key(0x7C, 0x64, 0, kCtrl), Down(0x7C, 0x64, 0, kCtrl)},
        {"left Shift alone", "57441;2u", unknown, Down(0x10, 0x2A, 0, kShift)},
        {"left Shift's release", "57441;1:3u", {}, Up(0x10, 0x2A, 0, 0)},
        {"Up", "A", Key(0x26, 0x48, 0, kEnh), Down(0x26, 0x48, 0, kEnh)},
        {"Ctrl+Up", "1;5A", Key(0x26, 0x48, 0, kEnh | kCtrl), Down(0x26, 0x48, 0, kEnh | kCtrl)},
        {"Up's release", "1;1:3A", {}, Up(0x26, 0x48, 0, kEnh)},
        {"Shift+Delete", "3;2~", Key(0x2E, 0x53, 0, kEnh | kShift), Down(0x2E, 0x53, 0, kEnh | kShift)},
        {"F5's release", "15;1:3~", {}, Up(0x74, 0x3F, 0, 0)},
        {"modifyOtherKeys Alt+Tab", "27;3;9~", Key(0x09, 0x0F, 0x09, kAlt), Down(0x09, 0x0F, 0x09, kAlt)},
        {"modifyOtherKeys Ctrl+Alt+a", "27;7;97~", Key(0x41, 0x1E, 0, kCtrl | kAlt), Down(0x41, 0x1E, 0, kCtrl | kAlt)},
        // Ctrl types a control character on the US layout's [ ] \\ keys, on
        // 6 and - with Shift, and on the other keys nothing.
        {"modifyOtherKeys Ctrl+.: no character", "27;5;46~", Key(0xBE, 0x34, 0, kCtrl), Down(0xBE, 0x34, 0, kCtrl)},
        {"Ctrl+[", "91;5u", Key(0xDB, 0x1A, 0x1B, kCtrl), Down(0xDB, 0x1A, 0x1B, kCtrl)},
        {"Ctrl+]", "93;5u", Key(0xDD, 0x1B, 0x1D, kCtrl), Down(0xDD, 0x1B, 0x1D, kCtrl)},
        {"Ctrl+\\", "92;5u", Key(0xDC, 0x2B, 0x1C, kCtrl), Down(0xDC, 0x2B, 0x1C, kCtrl)},
        {"Ctrl+Shift+6", "54;6u", Key(0x36, 0x07, 0x1E, kCtrl | kShift), Down(0x36, 0x07, 0x1E, kCtrl | kShift)},
        {"Ctrl+Shift+6 named by its shifted mark", "27;6;94~", Key(0x36, 0x07, 0x1E, kCtrl | kShift), Down(0x36, 0x07, 0x1E, kCtrl | kShift)},
        {"Ctrl+Shift+-", "45;6u", Key(0xBD, 0x0C, 0x1F, kCtrl | kShift), Down(0xBD, 0x0C, 0x1F, kCtrl | kShift)},
        {"Ctrl+6 without Shift: no character", "54;5u", Key(0x36, 0x07, 0, kCtrl), Down(0x36, 0x07, 0, kCtrl)},
        {"Ctrl+1: no character", "49;5u", Key(0x31, 0x02, 0, kCtrl), Down(0x31, 0x02, 0, kCtrl)},
        {"Ctrl+Shift+[: no character", "91;6u", Key(0xDB, 0x1A, 0, kCtrl | kShift), Down(0xDB, 0x1A, 0, kCtrl | kShift)},
        {"Ctrl+Alt+[: no character", "91;7u", Key(0xDB, 0x1A, 0, kCtrl | kAlt), Down(0xDB, 0x1A, 0, kCtrl | kAlt)},
        {"Ctrl+Space: a space", "32;5u", Key(0x20, 0x39, ' ', kCtrl), Down(0x20, 0x39, ' ', kCtrl)},
        {"Ctrl+.: the terminal's text wins", "46;5;46u", Key(0xBE, 0x34, '.', kCtrl), Down(0xBE, 0x34, '.', kCtrl)},
        {"Ctrl and another layout's character", "1092;5u", Text(0x0444, kCtrl), Down(0, 0, 0x0444, kCtrl)},
        // Malformed: one unknown key both ways.
        {"event type 4", "97;1:4u", unknown, unknown},
        {"event type 0", "97;1:0u", unknown, unknown},
        {"a control character as text", "97;1;7u", unknown, unknown},
        {"a surrogate as the code", "55357u", unknown, unknown},
        {"no code", ";1u", unknown, unknown},
        {"a code that names no key", "57357u", unknown, unknown},
        {"an unknown tilde key", "99;1:3~", unknown, unknown},
        {"a modifier field of three parts", "97;1:1:1u", unknown, unknown},
    };
    // clang-format on
    std::vector<Row> rows;
    // Each report becomes two rows under the same name. When one fails, the expected records show
    // which reading it was, as the trace names only the report.
    for (const ReportRow &row : rgRows) {
        // A key after the report shows that nothing after it is lost.
        rows.push_back({row.pszName, Csi(row.report) + "x", row.stroke + Char('x')});
        // The flags reply has to be in the same bytes as the report because each row starts from a
        // fresh parser state. It makes no records itself, so the expectation begins with the
        // event. The plain "x" is no report and stays a full press and release even in this mode.
        rows.push_back({row.pszName, kEventFlags + Csi(row.report) + "x", row.event + Char('x')});
    }
    // The cuts also fall inside the flags reply and between it and the report, so the event mode
    // must survive in the parser's state from one read to the next.
    ExpectRows(rows);
}

} // namespace
