#include "controls/SubclassService.h"

#include "platform/eventlog.h"
#include "platform/msgbox.h"

#include <QPointer>
#include <QThread>
#include <QWidget>

#include <array>

namespace {
int g_liveRecords = 0;
} // namespace

// Count -1: every message; 0: none; 1 ... MSG_ENTRIES: the first `count` entries are live, and
// an entry of 0 among them is a free place.
struct SubclassService::MessageTable {
    int count = 0;
    std::array<UINT, MSG_ENTRIES> entries{};

    bool matches(UINT uMsg) const
    {
        if (count < 0)
            return true;
        for (int i = 0; i < count; ++i) {
            if (entries[size_t(i)] == uMsg)
                return true;
        }
        return false;
    }
};

// One subclassed window: the event filter that stands in for its replaced window procedure.
// It lives on after sc_UnSubclass until no message of the window is being handled, and then
// deletes itself; the service forgets it at sc_UnSubclass.
class SubclassService::Record : public QObject {
public:
    Record(QWidget *window, HWND hWnd, QObject *owner, SubclassCallback *callback, qint32 lParamUser)
        : m_window(window), m_hWnd(hWnd), m_owner(owner), m_callback(callback), m_lParamUser(lParamUser)
    {
        ++g_liveRecords;
    }
    ~Record() override { --g_liveRecords; }

    HWND hWnd() const { return m_hWnd; }
    MessageTable before;
    MessageTable after;

    void install() { m_window->installEventFilter(this); }

    void requestRelease()
    {
        m_releaseRequested = true;
        if (m_depth == 0) {
            release();
            delete this;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_released || watched != m_window.data())
            return false;
        const WindowMessage m = TranslateEvent(m_window, event);
        if (m.message == 0 || (!before.matches(m.message) && !after.matches(m.message)))
            return false; // not watched: the window handles it as usual

        ++m_depth;
        bool handled = false;
        LRESULT result = 0;
        if (before.matches(m.message))
            call(true, handled, result, m);
        if (handled) {
            setResult(event, result);
            return endMessage();
        }

        // The window's own handling, which the subclassing replaced.
        QPointer<QObject> alive(watched);
        ++m_nesting;
        const bool accepted = static_cast<QObject *>(watched)->event(event);
        --m_nesting;
        if (!alive) {
            m_releaseRequested = true;
            return endMessage();
        }
        result = resultOf(event, accepted);
        if (m_nesting == 0 && m_releaseRequested) {
            release(); // given back while the message ran: no after call for it
            setResult(event, result);
            return endMessage();
        }
        if (after.matches(m.message))
            call(false, handled, result, m);
        setResult(event, result);
        return endMessage();
    }

private:
    void call(bool isBefore, bool &handled, LRESULT &result, const WindowMessage &m)
    {
        if (m_owner && m_callback)
            m_callback->SubclassWindowProc(isBefore, handled, result, m_hWnd, m.message, m.wParam, m.lParam,
                                           m_lParamUser);
    }

    static LRESULT resultOf(QEvent *event, bool accepted)
    {
        if (event->type() == WindowMessageEvent::eventType())
            return static_cast<WindowMessageEvent *>(event)->result();
        return accepted ? 1 : 0;
    }

    // Only messages sent as such carry a result back; Qt's own events keep theirs.
    static void setResult(QEvent *event, LRESULT result)
    {
        if (event->type() == WindowMessageEvent::eventType())
            static_cast<WindowMessageEvent *>(event)->setResult(result);
    }

    // Ends one watched message (the filter has dealt with it); the record goes once the
    // outermost message of a released window ends.
    bool endMessage()
    {
        --m_depth;
        if (m_depth == 0 && m_releaseRequested) {
            release();
            delete this;
        }
        return true;
    }

    void release()
    {
        if (m_released)
            return;
        m_released = true;
        before.count = 0;
        after.count = 0;
        if (m_window)
            m_window->removeEventFilter(this);
    }

    QPointer<QWidget> m_window;
    HWND m_hWnd;
    QPointer<QObject> m_owner;
    SubclassCallback *m_callback;
    qint32 m_lParamUser;
    int m_depth = 0;   // messages of this window now in this filter
    int m_nesting = 0; // of those, the ones inside the window's own handling
    bool m_releaseRequested = false;
    bool m_released = false;
};

SubclassService::SubclassService(QObject *owner, const QString &typeName) : m_owner(owner), m_typeName(typeName) {}

SubclassService::~SubclassService() { UnsubclassAll(); }

int SubclassService::LiveRecords() { return g_liveRecords; }

QString SubclassService::mapKey(HWND hWnd) { return QStringLiteral("h") + QString::number(hWnd); }

bool SubclassService::IsSubclassed(HWND hWnd) const { return m_map && m_map->Exists(mapKey(hWnd)); }

bool SubclassService::sc_Subclass(HWND hWnd, qint32 lParamUser, int nOrdinal, QObject *oCallback)
{
    const QString routine = QStringLiteral("sc_Subclass");
    QWidget *window = WidgetOfHandle(hWnd);
    if (!window) {
        ReportSubclassError(routine, QStringLiteral("Invalid window handle"));
        return false;
    }
    // Widgets of another thread are as far out of reach as another process's windows.
    if (window->thread() != QThread::currentThread()) {
        ReportSubclassError(routine, QStringLiteral("Window handle belongs to another process"));
        return false;
    }
    QObject *owner = oCallback ? oCallback : m_owner;
    auto *callback = dynamic_cast<SubclassCallback *>(owner);
    if (!callback || nOrdinal != 1) {
        ReportSubclassError(routine, QStringLiteral("Callback method not found"));
        return false;
    }
    if (!m_map)
        m_map = std::make_unique<Dictionary<Record *>>();
    const QString key = mapKey(hWnd);
    if (m_map->Exists(key)) {
        ReportSubclassError(routine, QStringLiteral("Window handle is already subclassed"));
        return false;
    }
    auto *record = new Record(window, hWnd, owner, callback, lParamUser);
    m_map->Add(key, record);
    record->install();
    return true;
}

void SubclassService::AddWatchedMessage(HWND hWnd, UINT uMsg, int When)
{
    Record *record = zMap_hWnd(hWnd);
    if (!record)
        return;
    if (When & MSG_BEFORE)
        zAddMsg(uMsg, record->before);
    if (When & MSG_AFTER)
        zAddMsg(uMsg, record->after);
}

void SubclassService::DeleteWatchedMessage(HWND hWnd, UINT uMsg, int When)
{
    Record *record = zMap_hWnd(hWnd);
    if (!record)
        return;
    if (When & MSG_BEFORE)
        zDelMsg(uMsg, record->before);
    if (When & MSG_AFTER)
        zDelMsg(uMsg, record->after);
}

void SubclassService::zAddMsg(UINT uMsg, MessageTable &table)
{
    if (uMsg == ALL_MESSAGES) {
        table.count = -1;
        return;
    }
    if (table.count < 1) {
        table.entries[0] = uMsg;
        table.count = 1;
        return;
    }
    for (int i = 0; i < table.count; ++i) {
        if (table.entries[size_t(i)] == uMsg)
            return;
    }
    // A free place left by a deleted message comes before growing the table.
    for (int i = 0; i < table.count; ++i) {
        if (table.entries[size_t(i)] == 0) {
            table.entries[size_t(i)] = uMsg;
            return;
        }
    }
    if (table.count >= MSG_ENTRIES) {
        ReportSubclassError(QStringLiteral("zAddMsg"),
                            QStringLiteral("Message table overflow. Either increase the value of Const "
                                           "MSG_ENTRIES or use ALL_MESSAGES instead of specific message values"));
        return;
    }
    table.entries[size_t(table.count)] = uMsg;
    ++table.count;
}

void SubclassService::zDelMsg(UINT uMsg, MessageTable &table)
{
    if (uMsg == ALL_MESSAGES) {
        table.count = 0;
        return;
    }
    for (int i = 0; i < table.count; ++i) {
        if (table.entries[size_t(i)] == uMsg)
            table.entries[size_t(i)] = 0;
    }
}

void SubclassService::sc_UnSubclass(HWND hWnd)
{
    if (!m_map) {
        ReportSubclassError(QStringLiteral("sc_UnSubclass"), QStringLiteral("Window handle isn't subclassed"));
        return;
    }
    Record *record = zMap_hWnd(hWnd);
    if (!record)
        return;
    zDelMsg(ALL_MESSAGES, record->before);
    zDelMsg(ALL_MESSAGES, record->after);
    m_map->Remove(mapKey(hWnd));
    record->requestRelease();
}

void SubclassService::UnsubclassAll()
{
    if (!m_map)
        return;
    m_tearingDown = true;
    const QList<Record *> records = m_map->Items();
    for (auto it = records.crbegin(); it != records.crend(); ++it)
        sc_UnSubclass((*it)->hWnd());
    m_map.reset();
    m_tearingDown = false;
}

SubclassService::Record *SubclassService::zMap_hWnd(HWND hWnd)
{
    const QString routine = QStringLiteral("zMap_hWnd");
    if (!m_map) {
        ReportSubclassError(routine, QStringLiteral("Subclassing hasn't been started"));
        return nullptr;
    }
    const QString key = mapKey(hWnd);
    if (!m_map->Exists(key)) {
        ReportSubclassError(routine, QStringLiteral("Window handle isn't subclassed"));
        return nullptr;
    }
    return m_map->Item(key);
}

void SubclassService::ReportSubclassError(const QString &routine, const QString &text)
{
    LogEventError(m_typeName + QLatin1Char('.') + routine + QStringLiteral(": ") + text);
    // A window being torn down shows no box: the log entry is the report.
    if (m_tearingDown)
        return;
    MsgBox(text + QLatin1Char('.'), vb::vbExclamation | vb::vbOKOnly,
           QStringLiteral("Error in ") + m_typeName + QLatin1Char('.') + routine);
}
