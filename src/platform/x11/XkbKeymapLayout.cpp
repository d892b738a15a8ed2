/*
 * Answers what a key types by asking two xkbcommon states over one keymap, one without modifiers
 * and one with NumLock locked. setGroup() moves both to the same group, and character() tries the
 * plain text, the keypad text and the dead-key accent in that order. Each object holds its own
 * references until it is destroyed.
 */
#include "XkbKeymapLayout.h"

#include "KeyCodeTable.h"

#include <xkbcommon/xkbcommon.h>

namespace {

// A dead key types nothing by itself; show the spacing form of its accent, as printed on the key.
QString accentOfDeadKey(xkb_keysym_t keysym) {
    switch (keysym) {
    case XKB_KEY_dead_grave:
        return QStringLiteral("`");
    case XKB_KEY_dead_acute:
        return QString(QChar(0x00B4));
    case XKB_KEY_dead_circumflex:
        return QStringLiteral("^");
    case XKB_KEY_dead_tilde:
        return QStringLiteral("~");
    case XKB_KEY_dead_macron:
        return QString(QChar(0x00AF));
    case XKB_KEY_dead_breve:
        return QString(QChar(0x02D8));
    case XKB_KEY_dead_abovedot:
        return QString(QChar(0x02D9));
    case XKB_KEY_dead_diaeresis:
        return QString(QChar(0x00A8));
    case XKB_KEY_dead_abovering:
        return QString(QChar(0x02DA));
    case XKB_KEY_dead_doubleacute:
        return QString(QChar(0x02DD));
    case XKB_KEY_dead_caron:
        return QString(QChar(0x02C7));
    case XKB_KEY_dead_cedilla:
        return QString(QChar(0x00B8));
    case XKB_KEY_dead_ogonek:
        return QString(QChar(0x02DB));
    default:
        return {};
    }
}

// Whether the text has something other than white space and control characters.
bool isVisible(const QString& text) {
    for (const QChar character : text) {
        if (!character.isSpace() && character.category() != QChar::Other_Control)
            return true;
    }
    return false;
}

// Joins the bits of whichever names the keymap has: an index of 4 adds 1 << 4 = 16. An unknown
// name must be skipped, as XKB_MOD_INVALID is no valid shift count. With neither name the mask is
// 0 and both states type alike.
xkb_mod_mask_t numLockMask(xkb_keymap* keymap) {
    xkb_mod_mask_t mask = 0;
    for (const char* name : {XKB_MOD_NAME_NUM, "NumLock"}) {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
        if (index != XKB_MOD_INVALID)
            mask |= xkb_mod_mask_t(1) << index;
    }
    return mask;
}

QString keyText(quint32 xKeycode, xkb_state* state) {
    char buffer[64];
    const int length = xkb_state_key_get_utf8(state, xKeycode, buffer, sizeof buffer);
    // The call returns the length the text needs even when the buffer is too small, so 64 or more
    // means cut-off text; 63 bytes is the longest accepted.
    if (length <= 0 || length >= int(sizeof buffer))
        return {};
    return QString::fromUtf8(buffer, length);
}

} // namespace

// The states are built from m_keymap, so it must stay declared before them.
XkbKeymapLayout::XkbKeymapLayout(xkb_keymap* keymap, quint32 group)
    : m_keymap(xkb_keymap_ref(keymap))
    , m_plainState(xkb_state_new(m_keymap))
    , m_numLockState(xkb_state_new(m_keymap)) {
    setGroup(group);
}

XkbKeymapLayout::~XkbKeymapLayout() {
    xkb_state_unref(m_numLockState);
    xkb_state_unref(m_plainState);
    xkb_keymap_unref(m_keymap);
}

std::unique_ptr<XkbKeymapLayout> XkbKeymapLayout::fromNames(const char* layouts,
                                                            const char* variants) {
    // Without this flag, the null options field below could be filled from the environment.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context)
        return nullptr;
    const xkb_rule_names names{"evdev", "pc105", layouts, variants, nullptr};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    if (!keymap)
        return nullptr;
    // The layout takes its own reference, so ours is dropped right after.
    auto layout = std::make_unique<XkbKeymapLayout>(keymap);
    xkb_keymap_unref(keymap);
    return layout;
}

void XkbKeymapLayout::setGroup(quint32 group) {
    m_group = group;
    // Each call replaces the whole state, so the NumLock bit has to be passed again with every
    // group change.
    xkb_state_update_mask(m_plainState, 0, 0, 0, 0, 0, group);
    xkb_state_update_mask(m_numLockState, 0, 0, numLockMask(m_keymap), 0, 0, group);
}

std::optional<QString> XkbKeymapLayout::character(quint32 keyCode) const {
    if (keyCode > 0xFFFF)
        return std::nullopt;
    const std::optional<quint32> xKeycode = KeyCodeTable::xKeycode(keyCode);
    if (!xKeycode)
        return std::nullopt;

    QString text = keyText(*xKeycode, m_plainState);
    // With NumLock off the keypad types navigation keys, which name nothing: show its digits.
    if (!isVisible(text) && KeyCodeTable::isKeypadKey(keyCode))
        text = keyText(*xKeycode, m_numLockState);
    // Last try: a keysym that accentOfDeadKey() does not list gives an empty string, and so
    // nullopt.
    if (!isVisible(text))
        text = accentOfDeadKey(xkb_state_key_get_one_sym(m_plainState, *xKeycode));
    if (!isVisible(text))
        return std::nullopt;
    return text;
}
