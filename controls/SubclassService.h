// Window subclassing for the drawn controls: an owner watches chosen messages of windows of its
// own, before the window handles them (and may stop them there) or after (and sees, and may
// replace, the window's result). Each owner has its own service; nothing is shared.
//
// A subclassed window gets an event filter that translates its events into window messages
// (platform/winmsg.h). For a watched message the filter calls the owner's callback, runs the
// window's own handling itself in between, and calls the callback again; other events pass
// untouched. Event filters that were installed on the window before it was subclassed do not
// see the watched messages.
#pragma once
#include "platform/collection.h"
#include "platform/winmsg.h"

#include <QObject>
#include <QString>

#include <memory>

// What a callback object implements: the routine the service calls for watched messages.
class SubclassCallback {
public:
    virtual ~SubclassCallback() = default;
    // bBefore: True before the window's own handling, where setting bHandled stops the message
    // with lReturn as its result; False after it, with lReturn holding the window's result,
    // which the routine may replace. lParamUser is the value given to sc_Subclass.
    virtual void SubclassWindowProc(bool bBefore, bool &bHandled, LRESULT &lReturn, HWND hWnd, UINT uMsg, WPARAM wParam,
                                    LPARAM lParam, qint32 &lParamUser) = 0;
};

class SubclassService {
public:
    static constexpr int MSG_ENTRIES = 32;
    static constexpr UINT ALL_MESSAGES = UINT(-1);
    enum When : int { MSG_BEFORE = 1, MSG_AFTER = 2, MSG_BEFORE_AND_AFTER = 3 };

    // owner: the callback object when sc_Subclass is given none; typeName names the owner in
    // error reports ("Error in CandyButton.sc_Subclass").
    SubclassService(QObject *owner, const QString &typeName);
    // Releases every window still subclassed.
    ~SubclassService();
    SubclassService(const SubclassService &) = delete;
    SubclassService &operator=(const SubclassService &) = delete;

    // Starts watching a window of this process for the callback object (the owner when none is
    // given); the object is held weakly and is never called once destroyed. nOrdinal selects
    // the object's routine counted from its last; an object implementing SubclassCallback has
    // one, so only 1 is found. False after a reported failure.
    bool sc_Subclass(HWND hWnd, qint32 lParamUser = 0, int nOrdinal = 1, QObject *oCallback = nullptr);
    // Adds a message to the window's before table (bit 0 of When) and/or its after table (bit 1).
    void AddWatchedMessage(HWND hWnd, UINT uMsg, int When = MSG_AFTER);
    // Takes a message out of those tables again, leaving a free place; ALL_MESSAGES empties them.
    void DeleteWatchedMessage(HWND hWnd, UINT uMsg, int When = MSG_AFTER);
    // Gives the window back: no callback is made for it from now on, and its filter goes as
    // soon as no message of the window is being handled. The window may be subclassed again.
    void sc_UnSubclass(HWND hWnd);
    // Gives back every window, the last subclassed first. Failures here are logged, never shown.
    void UnsubclassAll();

    bool IsSubclassed(HWND hWnd) const;
    // Filters alive in the process, released or not (for tests that check nothing is left).
    static int LiveRecords();

private:
    class Record;
    struct MessageTable;

    Record *zMap_hWnd(HWND hWnd);
    void zAddMsg(UINT uMsg, MessageTable &table);
    static void zDelMsg(UINT uMsg, MessageTable &table);
    void ReportSubclassError(const QString &routine, const QString &text);
    static QString mapKey(HWND hWnd);

    QObject *m_owner;
    QString m_typeName;
    std::unique_ptr<Dictionary<Record *>> m_map;
    bool m_tearingDown = false;
};
