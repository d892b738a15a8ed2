#include "KeyCodeTable.h"

namespace {

struct KeyPosition {
    quint8 mac;
    quint8 x; // evdev + 8
    bool keypad = false;
};

constexpr KeyPosition positions[] = {
    // Letters
    {0x00, 38}, // A
    {0x01, 39}, // S
    {0x02, 40}, // D
    {0x03, 41}, // F
    {0x04, 43}, // H
    {0x05, 42}, // G
    {0x06, 52}, // Z
    {0x07, 53}, // X
    {0x08, 54}, // C
    {0x09, 55}, // V
    {0x0B, 56}, // B
    {0x0C, 24}, // Q
    {0x0D, 25}, // W
    {0x0E, 26}, // E
    {0x0F, 27}, // R
    {0x10, 29}, // Y
    {0x11, 28}, // T
    {0x1F, 32}, // O
    {0x20, 30}, // U
    {0x22, 31}, // I
    {0x23, 33}, // P
    {0x25, 46}, // L
    {0x26, 44}, // J
    {0x28, 45}, // K
    {0x2D, 57}, // N
    {0x2E, 58}, // M
    // Digits
    {0x12, 10}, // 1
    {0x13, 11}, // 2
    {0x14, 12}, // 3
    {0x15, 13}, // 4
    {0x17, 14}, // 5
    {0x16, 15}, // 6
    {0x1A, 16}, // 7
    {0x1C, 17}, // 8
    {0x19, 18}, // 9
    {0x1D, 19}, // 0
    // Punctuation
    {0x1B, 20}, // minus
    {0x18, 21}, // equal
    {0x21, 34}, // left bracket
    {0x1E, 35}, // right bracket
    {0x29, 47}, // semicolon
    {0x27, 48}, // quote
    {0x32, 49}, // grave, left of 1
    {0x2A, 51}, // backslash (ANSI), and the ISO key left of Return, which X gives the same code
    {0x2B, 59}, // comma
    {0x2F, 60}, // period
    {0x2C, 61}, // slash
    {0x0A, 94}, // ISO key right of the left Shift
    // Special keys
    {0x24, 36},  // Return
    {0x30, 23},  // Tab
    {0x31, 65},  // Space
    {0x33, 22},  // Backspace
    {0x35, 9},   // Escape
    {0x73, 110}, // Home
    {0x74, 112}, // Page Up
    {0x75, 119}, // Delete
    {0x77, 115}, // End
    {0x79, 117}, // Page Down
    {0x7B, 113}, // Left
    {0x7C, 114}, // Right
    {0x7D, 116}, // Down
    {0x7E, 111}, // Up
    // Function keys
    {0x7A, 67},  // F1
    {0x78, 68},  // F2
    {0x63, 69},  // F3
    {0x76, 70},  // F4
    {0x60, 71},  // F5
    {0x61, 72},  // F6
    {0x62, 73},  // F7
    {0x64, 74},  // F8
    {0x65, 75},  // F9
    {0x6D, 76},  // F10
    {0x67, 95},  // F11
    {0x6F, 96},  // F12
    {0x69, 191}, // F13
    {0x6B, 192}, // F14
    {0x71, 193}, // F15
    {0x6A, 194}, // F16
    {0x40, 195}, // F17
    {0x4F, 196}, // F18
    {0x50, 197}, // F19
    {0x5A, 198}, // F20
    // Keypad
    {0x52, 90, true},  // 0
    {0x53, 87, true},  // 1
    {0x54, 88, true},  // 2
    {0x55, 89, true},  // 3
    {0x56, 83, true},  // 4
    {0x57, 84, true},  // 5
    {0x58, 85, true},  // 6
    {0x59, 79, true},  // 7
    {0x5B, 80, true},  // 8
    {0x5C, 81, true},  // 9
    {0x41, 91, true},  // decimal point
    {0x43, 63, true},  // multiply
    {0x45, 86, true},  // plus
    {0x4E, 82, true},  // minus
    {0x4B, 106, true}, // divide
    {0x4C, 104, true}, // Enter
    {0x51, 125, true}, // equals
};

const KeyPosition* findMac(quint32 macKeyCode) {
    for (const KeyPosition& position : positions) {
        if (position.mac == macKeyCode)
            return &position;
    }
    return nullptr;
}

} // namespace

std::optional<quint32> KeyCodeTable::xKeycode(quint32 macKeyCode) {
    if (const KeyPosition* position = findMac(macKeyCode))
        return position->x;
    return std::nullopt;
}

std::optional<quint32> KeyCodeTable::macKeyCode(quint32 xKeycode) {
    for (const KeyPosition& position : positions) {
        if (position.x == xKeycode)
            return position.mac;
    }
    return std::nullopt;
}

bool KeyCodeTable::isKeypadKey(quint32 macKeyCode) {
    const KeyPosition* position = findMac(macKeyCode);
    return position && position->keypad;
}
