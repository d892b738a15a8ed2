#pragma once

#include "HotKeyRegistering.h"
#include "X11ModifierMasks.h"
#include "XTestModifierTapCanceller.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>

#include <optional>

struct xcb_connection_t;
struct xcb_key_press_event_t;
struct xcb_query_keymap_reply_t;

// Global hot keys as passive key grabs on the X root window, on Qt's own X connection. Each
// combination is grabbed once per lock state (none, CapsLock, NumLock, both), so that the locks do
// not matter; a press releases the keyboard at once, so that the keys the action sends reach the
// application in front, and a held key runs its action once. An Alt or Super of the combination
// still down then gets a Ctrl tap beside it, so that the application in front does not take it
// for a lone tap. The action runs from the event loop, never inside the X event filter. Main
// thread only.
class X11HotKeyCenter final : public QObject,
                              public QAbstractNativeEventFilter,
                              public HotKeyRegistering {
    Q_OBJECT

public:
    // The registrationFailed status when the application has no X connection.
    static constexpr qint32 noDisplayStatus = -1;

    explicit X11HotKeyCenter(QObject* parent = nullptr);
    ~X11HotKeyCenter() override;

    // Grabs the key synchronously: BadAccess (another client holds it) fails with alreadyTaken,
    // any other X error with registrationFailed(the X error code); a partial grab is undone.
    Result<void, HotKeyError> registerHotKey(quint32 keyCode, KeyCombination::Modifiers modifiers,
                                             Action action) override;
    void unregisterAll() override;
    void setLostHandler(LostHandler handler) override;

    // Runs the action registered under the identifier, if any.
    void fire(quint32 identifier);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Registration {
        quint32 xKeycode = 0;
        KeyCombination::Modifiers modifiers;
        Action action;
    };

    // The keys down just after a hot key's press or release, asked by the event filter and
    // answered from the event loop: whether the hot key is still held and, after a press, whether
    // its Alt or Super is; its action runs then.
    struct HoldCheck {
        std::optional<quint32> identifier;
        quint8 xKeycode = 0;
        unsigned int keymapSequence = 0;
    };

    Result<void, HotKeyError> installHandlerIfNeeded();
    Result<void, HotKeyError> grab(const Registration& registration);
    void ungrab(const Registration& registration);
    bool handlePress(const xcb_key_press_event_t& press);
    void checkHoldLater(quint8 xKeycode, std::optional<quint32> identifier);
    void finishHoldCheck();
    void cancelModifierTap(quint32 identifier, const xcb_query_keymap_reply_t& keymap);
    bool isDownNow(quint8 xKeycode);
    void startHolding(quint8 xKeycode);
    void stopHolding(quint8 xKeycode);
    void stopHoldingKeysWithoutRegistration();
    void listenToRawKeyReleases(bool listen);
    void renewGrabsLater();
    void renewGrabs();

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    X11ModifierMasks m_masks;
    XTestModifierTapCanceller m_tapCanceller;
    bool m_handlerInstalled = false;
    quint8 m_xinputOpcode = 0;
    quint8 m_xkbFirstEvent = 0;
    bool m_tellsRepeats = false;
    bool m_listensToRawKeys = false;
    bool m_renewalPending = false;
    // Hot keys pressed and not released yet: a grabbed press of one of them is its auto-repeat.
    QSet<quint8> m_heldKeys;
    QList<HoldCheck> m_holdChecks;
    QMap<quint32, Registration> m_registrations;
    quint32 m_nextIdentifier = 1;
    LostHandler m_lostHandler;
};
