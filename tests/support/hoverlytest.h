// Shared by the tooltip library's tests: a private registry store with the built library
// registered in it by the real registration tool, and small call helpers.
#pragma once
#include "mainwindow/basToolTips.h"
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

namespace hoverlytest {

// Late-bound property get by name; S_OK or the failure.
inline HRESULT dispGet(IDispatch *object, const QString &name, VARIANT *result)
{
    return GetPropertyByName(object, name, result);
}

inline DISPID dispIdOf(IDispatch *object, const QString &name)
{
    std::u16string n = name.toStdU16String();
    LPOLESTR names[] = {n.data()};
    DISPID id = DISPID_UNKNOWN;
    object->GetIDsOfNames(IID(), names, 1, 0, &id);
    return id;
}

// Late-bound call: arguments in natural order (taken over and freed); the exception record's
// code on failure.
inline HRESULT dispInvoke(IDispatch *object, const QString &name, uint16_t flags, QList<VARIANT> args,
                          VARIANT *result = nullptr, HRESULT *scode = nullptr)
{
    const DISPID id = dispIdOf(object, name);
    std::vector<VARIANT> rev(args.rbegin(), args.rend());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS p;
    p.rgvarg = rev.data();
    p.cArgs = uint32_t(rev.size());
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        p.rgdispidNamedArgs = &named;
        p.cNamedArgs = 1;
    }
    EXCEPINFO info;
    VARIANT discard;
    const HRESULT h = object->Invoke(id, IID(), 0, flags, &p, result ? result : &discard, &info, nullptr);
    if (scode)
        *scode = info.scode;
    ClearExcepInfo(&info);
    VariantClear(&discard);
    for (VARIANT &v : rev)
        VariantClear(&v);
    return h;
}

} // namespace hoverlytest
