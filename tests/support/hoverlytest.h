// Shared by the tooltip library's tests: a private registry store with the built library
// registered in it by the real registration tool, and small call helpers.
#pragma once
#include "platform/com/create.h"
#include "platform/com/hostcontrol.h"
#include "platform/handles.h"
#include "tooltips/Hoverly.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace hoverlytest {

inline QString binDir()
{
    const QString dir = qEnvironmentVariable("KALVET_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin") : dir;
}
inline QString libraryPath() { return QDir(binDir()).absoluteFilePath(QStringLiteral("libHoverly.so")); }
inline QString registerTool() { return QDir(binDir()).absoluteFilePath(QStringLiteral("hoverly-register")); }

// Points this process's registry store at a fresh folder (never the user's own).
inline void usePrivateStore(const QTemporaryDir &dir)
{
    qputenv("XDG_CONFIG_HOME", QDir(dir.path()).absoluteFilePath(QStringLiteral("config")).toLocal8Bit());
}

// Runs the registration tool as a child process; its exit code.
inline int runRegisterTool(const QStringList &args)
{
    QProcess p;
    p.start(registerTool(), args);
    if (!p.waitForFinished(20000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

template <class T>
ComPtr<T> create(const CLSID &clsid)
{
    ComPtr<T> out;
    CoCreateInstance(clsid, &out);
    return out;
}

inline QString str(BSTR b)
{
    const QString s = FromBSTR(b);
    SysFreeString(b);
    return s;
}

// The tooltip windows that exist now.
inline QList<QWidget *> tipWindows()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("tooltips_class32"))
            out.append(w);
    return out;
}

// Adds a tooltip for a widget through the table of operations.
inline HRESULT add(_ToolTips *tips, QWidget *control, const QString &text, _ToolTipStyle *style = nullptr,
                   ComPtr<_ToolTip> *tip = nullptr)
{
    auto c = ComPtr<IDispatch>::adopt(ControlDispatch(control));
    IDispatch *cp = c.get();
    BSTR b = ToBSTR(text);
    _ToolTip *t = nullptr;
    const HRESULT h = tips->Add(&cp, b, style ? &style : nullptr, &t);
    SysFreeString(b);
    auto owned = ComPtr<_ToolTip>::adopt(t);
    if (tip)
        *tip = owned;
    return h;
}

inline HRESULT setText(_ToolTip *tip, const QString &text)
{
    BSTR b = ToBSTR(text);
    const HRESULT h = tip->put_Text(b);
    SysFreeString(b);
    return h;
}

inline QString text(_ToolTip *tip)
{
    BSTR b = nullptr;
    tip->get_Text(&b);
    return str(b);
}

} // namespace hoverlytest
